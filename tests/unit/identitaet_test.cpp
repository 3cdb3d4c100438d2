// The identity that the program hands its backend is the one its desktop files give it: desktops match windows to
// the entry by the window class, and find the icon by the entry's name.
#include "app/identitaet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "helfer/helfer.h"

namespace wh::test {
namespace {

TEST(Identitaet, PasstZumDesktopeintragUndZuDenSymbolen) {
    const plattform::Identitaet identitaet = programmIdentitaet();
    const std::optional<std::string> eintrag =
        dateiLesen(std::string(WH_TEST_QUELLE) + "/resources/" + identitaet.anwendungsId + ".desktop");
    ASSERT_TRUE(eintrag) << "the desktop entry is named by the application id";
    EXPECT_NE(eintrag->find("\nName=" + identitaet.name + "\n"), std::string::npos);
    EXPECT_NE(eintrag->find("\nIcon=" + identitaet.symbolname + "\n"), std::string::npos);
    EXPECT_NE(eintrag->find("\nStartupWMClass=" + identitaet.anwendungsId + "\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(WH_TEST_RESSOURCEN) + "/" + identitaet.symbol));
}

}  // namespace
}  // namespace wh::test
