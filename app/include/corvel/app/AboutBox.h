// The box of Help > "About Corvel...": the program's name, its version and build, and OK.
#pragma once
#include <memory>
#include <string>

namespace corvel {

class afMessageBox;
class afView;
struct VersionInfo;

class AboutBox {
public:
    // The texts of the box's lines, in order.
    static std::wstring nameLine();
    static std::wstring versionLine(const VersionInfo& version);
    static std::wstring buildLine(const VersionInfo& version);

    // A filled box owned by owner, not yet shown; null for a null owner.
    static std::unique_ptr<afMessageBox> create(afView* owner);
    // Shows the box modally and destroys its window afterwards.
    static void run(afView* owner);
};

} // namespace corvel
