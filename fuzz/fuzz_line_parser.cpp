// The line parser against the reference parser (every pattern matched by the engine at
// every character): the input's bytes make the choices of a generated grammar in Ruby
// syntax and of the lines parsed with it, so that a mutated input is a nearby grammar or
// text. A line on which the two give other scope changes or another end stack is reported
// with the case shrunk to its smallest form.
#include "FuzzHarness.h"

#include "parsercheck/CaseGenerator.h"
#include "parsercheck/ParserComparison.h"

#include <cstdio>
#include <cstdlib>

namespace {

fuzz::Verdict run(const std::string& input) {
    corvel::ByteChoices choices(input);
    corvel::ParserCase made = corvel::CaseGenerator(choices).make();
    // For a replayed input that hangs, which the harness can only show as bytes.
    if (std::getenv("CORVEL_PARSER_CHECK_DESCRIBE")) {
        std::printf("%s", made.describe().c_str());
        std::fflush(stdout);
    }
    if (made.compare().agrees())
        return fuzz::ACCEPTED;
    corvel::ParserCase small = made.shrunk();
    throw fuzz::Changed{"the line parser and the reference parser differ, shrunk to\n" + small.describe() +
                        small.compare().report};
}

} // namespace

int main(int argc, char** argv) {
    // Tokens are bytes here: a zero picks the simplest choice, the others shift choices.
    fuzz::Target target{"fuzz_line_parser", {std::string(1, '\0'), "\x01", "\x02", "\x07", "\x7f", "\xff"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}
