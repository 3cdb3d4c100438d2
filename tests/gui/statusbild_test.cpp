// The status item's image as panels draw it: a panel that tints symbolic icons still tints it, and one that draws
// it as it is (swaybar) shows it with enough contrast on a dark bar and on a light one.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/gui_umgebung.h"

namespace wh::test {

namespace {

const std::string symbolordner = std::string(WH_TEST_RESSOURCEN) + "/../icons";
const std::string bilddatei = symbolordner + "/hicolor/symbolic/apps/de.wettkampfhaus.WettkampfHaus-symbolic.svg";
constexpr int groesse = 22;  // the usual height of a panel's icons

double helligkeit(const guchar* p) {
    return (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
}

// The image drawn as it is onto a bar of one grey: the largest difference in brightness from the bar.
double kontrast(GdkPixbuf* bild, guint8 grau) {
    const guint32 farbe = (guint32{grau} << 16) | (guint32{grau} << 8) | grau;
    GdkPixbuf* leiste =
        gdk_pixbuf_composite_color_simple(bild, groesse, groesse, GDK_INTERP_BILINEAR, 255, groesse, farbe, farbe);
    const guchar* punkte = gdk_pixbuf_read_pixels(leiste);
    const int zeile = gdk_pixbuf_get_rowstride(leiste);
    const int kanaele = gdk_pixbuf_get_n_channels(leiste);
    double groesster = 0;
    for (int y = 0; y < groesse; ++y) {
        for (int x = 0; x < groesse; ++x) {
            groesster = std::max(groesster, std::abs(helligkeit(punkte + y * zeile + x * kanaele) - grau / 255.0));
        }
    }
    g_object_unref(leiste);
    return groesster;
}

TEST(Statusbild, SichtbarAufDunklerUndHellerLeisteUndTonbar) {
    guiPlattform();
    GError* fehler = nullptr;
    GdkPixbuf* bild = gdk_pixbuf_new_from_file_at_size(bilddatei.c_str(), groesse, groesse, &fehler);
    ASSERT_NE(bild, nullptr) << (fehler != nullptr ? fehler->message : bilddatei);
    // swaybar's black bar, a dark grey one, a light one, a white one.
    for (guint8 grau : {guint8{0}, guint8{0x30}, guint8{0xd0}, guint8{0xff}}) {
        SCOPED_TRACE(static_cast<int>(grau));
        EXPECT_GT(kontrast(bild, grau), 0.6);
    }
    g_object_unref(bild);

    // A panel that tints symbolic icons draws the house in its own colour: red here.
    GtkIconTheme* thema = gtk_icon_theme_new();
    gtk_icon_theme_append_search_path(thema, symbolordner.c_str());
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(thema, "de.wettkampfhaus.WettkampfHaus-symbolic", groesse,
                                                   GTK_ICON_LOOKUP_FORCE_SIZE);
    ASSERT_NE(info, nullptr);
    const GdkRGBA rot{1, 0, 0, 1};
    GdkPixbuf* getoent = gtk_icon_info_load_symbolic(info, &rot, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(getoent, nullptr);
    const guchar* punkte = gdk_pixbuf_read_pixels(getoent);
    const int zeile = gdk_pixbuf_get_rowstride(getoent);
    const int kanaele = gdk_pixbuf_get_n_channels(getoent);
    int rote = 0;
    int dunkle = 0;
    for (int y = 0; y < gdk_pixbuf_get_height(getoent); ++y) {
        for (int x = 0; x < gdk_pixbuf_get_width(getoent); ++x) {
            const guchar* p = punkte + y * zeile + x * kanaele;
            const bool deckend = kanaele < 4 || p[3] > 200;
            rote += deckend && p[0] > 200 && p[1] < 60 && p[2] < 60 ? 1 : 0;
            dunkle += deckend && p[0] < 80 && p[1] < 80 && p[2] < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(rote, 20);
    EXPECT_EQ(dunkle, 0) << "the image's own colour shows through the tint";
    g_object_unref(getoent);
    g_object_unref(info);
    g_object_unref(thema);
}

}  // namespace

}  // namespace wh::test
