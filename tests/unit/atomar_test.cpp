/*
 * Exercises atomarSchreiben on real files in a temporary folder: replacing content and mode, a
 * parent folder that is missing, and a symbolic link at the target.
 */
#include "storage/atomar.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "helfer/helfer.h"

namespace wh {
namespace {

mode_t modusVon(const std::string& pfad) {
    // Zero-initialised, so a failed stat yields mode 0, which matches none of the expected modes.
    struct stat angaben {};
    ::stat(pfad.c_str(), &angaben);
    return angaben.st_mode & 07777;
}

TEST(AtomarSchreiben, ErsetztGanzUndHaeltDenModusTrotzUmask) {
    test::TempOrdner ordner;
    const std::string ziel = ordner / "token.json";
    test::dateiSchreiben(ziel, "alter, längerer Inhalt");
    // The umask belongs to the whole process, so the old value is put back after the second write.
    // Under 0077 a plain create with 0644 would end up as 0600.
    const mode_t alt = ::umask(0077);
    EXPECT_TRUE(atomarSchreiben(ziel, "neu", 0644));
    EXPECT_EQ(modusVon(ziel), 0644u) << "the umask must not narrow the mode";
    ::umask(0);
    // The length 7 keeps the zero byte and what follows it: 2 + 1 + 4 bytes.
    EXPECT_TRUE(atomarSchreiben(ziel, std::string("ge\0heim", 7), 0600));
    ::umask(alt);
    EXPECT_EQ(modusVon(ziel), 0600u) << "the umask must not widen the mode";
    EXPECT_EQ(test::dateiLesen(ziel), std::string("ge\0heim", 7));
    // Neither write may leave a temporary file beside the target.
    EXPECT_EQ(test::eintraege(ordner.pfad()), std::vector<std::string>{"token.json"});
}

TEST(AtomarSchreiben, FehlenderOrdnerIstEinFehler) {
    test::TempOrdner ordner;
    EXPECT_FALSE(atomarSchreiben(ordner / "fehlt/port.txt", "8765"));
    EXPECT_FALSE(test::existiert(ordner / "fehlt"));
}

TEST(AtomarSchreiben, ErsetztEinenLinkStattIhnZuVerfolgen) {
    test::TempOrdner ordner;
    test::dateiSchreiben(ordner / "anderswo", "unberührt");
    ASSERT_EQ(::symlink((ordner / "anderswo").c_str(), (ordner / "port.txt").c_str()), 0);
    EXPECT_TRUE(atomarSchreiben(ordner / "port.txt", "8765"));
    EXPECT_EQ(test::dateiLesen(ordner / "anderswo"), "unberührt");
    EXPECT_EQ(test::dateiLesen(ordner / "port.txt"), "8765");
}

}  // namespace
}  // namespace wh
