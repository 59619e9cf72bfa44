/*
 * Turns a value tree into text by walking it with an explicit stack of frames, so nesting does not
 * use the call stack. The writer decides the order and writes the scalars; the formatter adds
 * brackets, separators and indentation through paired begin and end calls. m_stack holds the path
 * from the root to the current value and is what the formatter sees. formatJasmine and formatJson
 * replace the contents of out, whereas write appends to it.
 */
#include "zem/writer/ValueWriter.h"

#include "zem/base/Assert.h"
#include "zem/base/Exception.h"
#include "zem/text/StringUtil.h"
#include "zem/value/Values.h"
#include "zem/writer/JasmineFormatter2.h"
#include "zem/writer/Quoting.h"

namespace zem {

namespace {

// A list or dictionary being written, and how far.
struct Frame {
    const ListValue* list = nullptr;       // one of the two is set
    const DictionaryValue* dict = nullptr; //
    int32_t next = 0;                      // index of the next child to begin
    // An empty container keeps -1 here, so next starts beyond it and the container is closed at
    // once.
    int32_t lastIndex = -1;
    DictionaryValue::list_iterator entry; // the dictionary's current entry
};

// Being noreturn, it also ends a switch case without a break.
[[noreturn]] void throwUnexpectedState() {
    throw IllegalStateException(L"Unexpected state");
}

} // namespace

ValueWriter::ValueWriter(std::shared_ptr<JsonFormatter> formatter) : m_formatter(std::move(formatter)) {
    ZEM_ASSERT(m_formatter != nullptr);
}

// Handles the kinds that have no children. A list, a dictionary or an unknown kind throws, as does
// a string or regular expression kind on an object of another class.
void ValueWriter::writeScalar(const Value* value, std::wstring& out) {
    switch (value->kind()) {
    case Value::KIND_NULL:
        out += L"null";
        return;
    case Value::KIND_BOOLEAN: {
        bool b = false;
        value->getBool(&b);
        out += b ? L"true" : L"false";
        return;
    }
    case Value::KIND_INTEGER: {
        int i = 0;
        value->getInt(&i);
        formatInt(out, i, 10);
        return;
    }
    case Value::KIND_REAL: {
        double d = 0;
        value->getDouble(&d);
        appendRealLiteral(d, out);
        return;
    }
    case Value::KIND_STRING: {
        const StringValue* string = dynamic_cast<const StringValue*>(value);
        if (!string)
            throwUnexpectedState();
        const std::wstring& text = string->text();
        switch (string->style()) {
        case StringValue::STYLE_DOUBLE_QUOTED:
            appendJsonQuoted(text, out);
            return;
        case StringValue::STYLE_SINGLE_QUOTED:
            // Some texts have no single-quoted form, for example one ending in a backslash, and
            // fall back to double quotes.
            if (canWriteSingleQuoted(text))
                appendSingleQuoted(text, out);
            else
                appendJsonQuoted(text, out);
            return;
        case StringValue::STYLE_SYMBOL:
            m_formatter->appendSymbolString(text, out);
            return;
        default:
            throwUnexpectedState();
        }
    }
    case Value::KIND_REGEXP: {
        const RegExpValue* regExp = dynamic_cast<const RegExpValue*>(value);
        if (!regExp)
            throwUnexpectedState();
        appendRegExp(regExp->pattern(), regExp->options(), out);
        return;
    }
    default:
        throwUnexpectedState();
    }
}

// With JSON, the list [5, 6] runs like this: enter writes the opening bracket and sets lastIndex
// to 1; 5 is written and, index 0 not being last, gets a comma; 6 gets none; next is now 2, so the
// closing bracket follows.
void ValueWriter::write(const Value* root, std::wstring& out) {
    ZEM_ASSERT(root != nullptr);
    JsonFormatter& formatter = *m_formatter;
    // A write that threw may have left its path behind.
    m_stack.clear();
    std::vector<Frame> frames;

    // Begins v; a scalar is written whole, a container gets a frame. True for a container.
    auto enter = [&](const Value* v) {
        m_stack.push_back(v);
        formatter.beginValue(m_stack, out);
        if (!v->isContainer()) {
            writeScalar(v, out);
            formatter.endValue(m_stack, out);
            // Popped before the end call for the item, so the formatter finds the parent on top of
            // the stack there, as it did in the begin call.
            m_stack.pop_back();
            return false;
        }
        Frame frame;
        if (v->kind() == Value::KIND_LIST) {
            frame.list = dynamic_cast<const ListValue*>(v);
            if (!frame.list)
                throwUnexpectedState();
            frame.lastIndex = static_cast<int32_t>(frame.list->size()) - 1;
        } else {
            frame.dict = dynamic_cast<const DictionaryValue*>(v);
            if (!frame.dict)
                throwUnexpectedState();
            frame.lastIndex = static_cast<int32_t>(frame.dict->size()) - 1;
            frame.entry = frame.dict->listBegin();
        }
        frames.push_back(frame);
        return true;
    };
    // Ends the child that the frame began last.
    auto endChild = [&](Frame& frame) {
        // next was already advanced when the child began, so the child is one back.
        int32_t index = frame.next - 1;
        if (frame.list) {
            formatter.endListItem(m_stack, frame.list->at(index), index, frame.lastIndex, out);
            return;
        }
        formatter.endEntry(m_stack, frame.entry->value.get(), frame.entry->key, index, frame.lastIndex, out);
        // The iterator moves only now, because the end call still needs the entry's key and value,
        // even after a whole subtree was written in between.
        ++frame.entry;
    };

    if (!enter(root))
        return;
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next <= frame.lastIndex) {
            int32_t index = frame.next++;
            const Value* child = nullptr;
            if (frame.list) {
                child = frame.list->at(index);
                formatter.beginListItem(m_stack, child, index, frame.lastIndex, out);
            } else {
                child = frame.entry->value.get();
                formatter.beginEntry(m_stack, child, frame.entry->key, index, frame.lastIndex, out);
            }
            // enter may grow frames and leave the frame reference dangling, so the frame is
            // fetched again. A container child is ended later, once its own frame is done.
            if (!enter(child))
                endChild(frames.back());
            continue;
        }
        formatter.endValue(m_stack, out);
        m_stack.pop_back();
        frames.pop_back();
        // The finished container was itself a child of the frame now on top; the root has none.
        if (!frames.empty())
            endChild(frames.back());
    }
}

void formatJasmine(const Value* value, std::wstring& out) {
    ZEM_ASSERT(value != nullptr);
    std::shared_ptr<JsonFormatter> formatter = std::make_shared<JasmineFormatter2>();
    out.clear();
    // The indentation depth must start from zero.
    formatter->reset();
    ValueWriter(formatter).write(value, out);
}

void formatJson(const Value* value, std::wstring& out) {
    ZEM_ASSERT(value != nullptr);
    out.clear();
    ValueWriter(std::make_shared<JsonFormatter>()).write(value, out);
}

} // namespace zem
