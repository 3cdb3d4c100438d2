#include "helfer/gtk_helfer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/identitaet.h"
#include "app/texte.h"
#include "helfer/helfer.h"
#include "plattform/gtk/gtk_plattform.h"
#include "prozesse/einsperrung.h"

namespace wh::test {

namespace {

struct Prozessumgebung {
    std::unique_ptr<TempOrdner> home;
    std::unique_ptr<AufzeichnendePlattform> plattform;
};

Prozessumgebung& umgebung() {
    static Prozessumgebung u;
    return u;
}

// Releases the platform after the last test, while GTK and the loop still work, rather than at exit.
class GuiUmgebung final : public ::testing::Environment {
public:
    // Without a display GTK ends the process from inside the application's start, in the middle of a test and
    // past every fixture. The display is opened here, before any test, so that a missing one ends the run with its
    // cause; the platform is made first because it names the program, which GTK takes over when it starts. A
    // failure of gtest's own would only mark every test as skipped. Of GTK nothing can be torn down then, so
    // only the temporary home folder is removed before the process ends.
    void SetUp() override {
        guiPlattform();
        if (!gtk_init_check(nullptr, nullptr)) {
            std::fputs("Kein Display: die Fenstertests brauchen einen X-Server (DISPLAY), etwa unter xvfb-run -a.\n",
                       stderr);
            umgebung().home.reset();
            std::_Exit(1);
        }
    }

    void TearDown() override {
        if (umgebung().plattform) {
            abarbeiten();
            umgebung().plattform.reset();
        }
    }
};

[[maybe_unused]] const auto* registriert = ::testing::AddGlobalTestEnvironment(new GuiUmgebung);

void sammeln(GtkWidget* w, const std::function<void(GtkWidget*)>& besuch) {
    besuch(w);
    if (GTK_IS_CONTAINER(w)) {
        struct Daten {
            const std::function<void(GtkWidget*)>* besuch;
        } daten{&besuch};
        gtk_container_forall(
            GTK_CONTAINER(w), [](GtkWidget* kind, gpointer d) { sammeln(kind, *static_cast<Daten*>(d)->besuch); },
            &daten);
    }
}

}  // namespace

const std::string& testHome() {
    guiPlattform();
    return umgebung().home->pfad();
}

std::string downloadsOrdner() {
    return testHome() + "/Downloads";
}

AufzeichnendePlattform& guiPlattform() {
    Prozessumgebung& u = umgebung();
    if (!u.plattform) {
        // Before GLib reads any of them: the test must not touch the user's home, caches or Downloads.
        u.home = std::make_unique<TempOrdner>("wh-gui");
        const std::string& home = u.home->pfad();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        // WebKit's processes outlive the test by a moment; their GL shader cache would write into a removed home.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        std::filesystem::create_directories(home + "/.config");
        std::filesystem::create_directories(home + "/Downloads");
        dateiSchreiben(home + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");

        plattform::gtk::Optionen optionen;
        optionen.identitaet = programmIdentitaet();
        optionen.beschriftungen = texte::beschriftungen();
        optionen.identitaet.anwendungsId = "de.wettkampfhaus.GuiTest" + std::to_string(getpid());
        optionen.ressourcen = WH_TEST_RESSOURCEN;
        optionen.proxy = "http://127.0.0.1:9";
        optionen.einzigeInstanz = false;
        // As the program decides: WebKit aborts where its sandbox cannot be built (a chroot, no user namespaces).
        optionen.sandkasten = !einsperrungUnmoeglich().has_value();
        u.plattform = std::make_unique<AufzeichnendePlattform>(plattform::gtk::erzeugen(optionen));
    }
    return *u.plattform;
}

std::unique_ptr<plattform::Fenster> AufzeichnendePlattform::fensterErzeugen(const plattform::FensterParameter& p,
                                                                            plattform::FensterDelegate& d,
                                                                            plattform::WebKonfig* k) {
    std::unique_ptr<plattform::Fenster> fenster = innere_->fensterErzeugen(p, d, k);
    // Views opened by a page share their opener's content manager, which has the script already.
    WebKitUserContentManager* inhalte = webkit_web_view_get_user_content_manager(gtkFenster(*fenster).webansicht());
    if (g_object_get_data(G_OBJECT(inhalte), "wh-melder") == nullptr) {
        static const std::string quelle =
            dateiLesen(std::string(WH_TEST_QUELLE) + "/tests/seiten/fixtures/melden.js").value_or("");
        WebKitUserScript* skript =
            webkit_user_script_new(quelle.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(inhalte, skript);
        webkit_user_script_unref(skript);
        g_object_set_data(G_OBJECT(inhalte), "wh-melder", GINT_TO_POINTER(1));
    }
    return fenster;
}

void abarbeiten() {
    while (g_main_context_pending(nullptr)) {
        g_main_context_iteration(nullptr, FALSE);
    }
}

bool pumpenBis(const std::function<bool()>& bedingung, std::chrono::milliseconds grenze) {
    auto ende = std::chrono::steady_clock::now() + grenze;
    while (!bedingung()) {
        if (std::chrono::steady_clock::now() > ende) {
            return false;
        }
        // A short timer wakes the loop, so that a condition that no event reports is looked at again.
        bool geweckt = false;
        guint wecker = g_timeout_add(
            10,
            [](gpointer g) -> gboolean {
                *static_cast<bool*>(g) = true;
                return G_SOURCE_REMOVE;
            },
            &geweckt);
        g_main_context_iteration(nullptr, TRUE);
        if (!geweckt) {
            g_source_remove(wecker);
        }
    }
    return true;
}

plattform::gtk::GtkFenster& gtkFenster(plattform::Fenster& fenster) {
    auto* g = plattform::gtk::alsGtk(fenster);
    if (g == nullptr) {
        throw std::logic_error("kein GTK-Fenster");
    }
    return *g;
}

void skript(plattform::Fenster& fenster, const std::string& js) {
    webkit_web_view_evaluate_javascript(gtkFenster(fenster).webansicht(), js.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

std::optional<std::string> skriptErgebnis(plattform::Fenster& fenster, const std::string& js,
                                          std::chrono::milliseconds grenze) {
    struct Ergebnis {
        bool fertig = false;
        std::optional<std::string> text;
    };
    auto ergebnis = std::make_shared<Ergebnis>();
    auto* halter = new std::shared_ptr<Ergebnis>(ergebnis);
    webkit_web_view_evaluate_javascript(
        gtkFenster(fenster).webansicht(), js.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* quelle, GAsyncResult* res, gpointer d) {
            std::unique_ptr<std::shared_ptr<Ergebnis>> e(static_cast<std::shared_ptr<Ergebnis>*>(d));
            GError* fehler = nullptr;
            JSCValue* wert = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(quelle), res, &fehler);
            if (wert != nullptr) {
                gchar* text = jsc_value_is_string(wert) ? jsc_value_to_string(wert) : jsc_value_to_json(wert, 0);
                (*e)->text = text != nullptr ? text : "";
                g_free(text);
                g_object_unref(wert);
            }
            if (fehler != nullptr) {
                g_error_free(fehler);
            }
            (*e)->fertig = true;
        },
        halter);
    pumpenBis([&] { return ergebnis->fertig; }, grenze);
    return ergebnis->text;
}

std::vector<GtkWindow*> offeneDialoge() {
    std::vector<GtkWindow*> dialoge;
    GList* liste = gtk_window_list_toplevels();
    for (GList* l = liste; l != nullptr; l = l->next) {
        GtkWindow* w = GTK_WINDOW(l->data);
        if (GTK_IS_DIALOG(w) && gtk_widget_get_visible(GTK_WIDGET(w))) {
            dialoge.push_back(w);
        }
    }
    g_list_free(liste);
    return dialoge;
}

GtkWidget* widgetFinden(GtkWidget* wurzel, GType typ) {
    GtkWidget* gefunden = nullptr;
    sammeln(wurzel, [&](GtkWidget* w) {
        if (gefunden == nullptr && G_TYPE_CHECK_INSTANCE_TYPE(w, typ)) {
            gefunden = w;
        }
    });
    return gefunden;
}

bool aufDemBildschirm(GtkWidget* widget) {
    GtkWidget* oben = gtk_widget_get_toplevel(widget);
    if (!gtk_widget_get_mapped(widget) || !GTK_IS_WINDOW(oben) || !gtk_widget_get_mapped(oben)) {
        return false;
    }
    GtkAllocation eigene{};
    GtkAllocation fenster{};
    gtk_widget_get_allocation(widget, &eigene);
    gtk_widget_get_allocation(oben, &fenster);
    int x = 0;
    int y = 0;
    if (eigene.width <= 1 || eigene.height <= 1 || !gtk_widget_translate_coordinates(widget, oben, 0, 0, &x, &y)) {
        return false;
    }
    return x >= 0 && y >= 0 && x + eigene.width <= fenster.width && y + eigene.height <= fenster.height;
}

std::vector<std::string> beschriftungen(GtkWindow* fenster) {
    std::vector<std::string> texte;
    sammeln(GTK_WIDGET(fenster), [&](GtkWidget* w) {
        if (GTK_IS_LABEL(w)) {
            texte.emplace_back(gtk_label_get_text(GTK_LABEL(w)));
        }
    });
    return texte;
}

GtkButton* knopfFinden(const std::string& beschriftung, GtkWindow** dialog) {
    for (GtkWindow* d : offeneDialoge()) {
        GtkButton* knopf = nullptr;
        sammeln(GTK_WIDGET(d), [&](GtkWidget* w) {
            if (knopf == nullptr && GTK_IS_BUTTON(w) && gtk_widget_get_visible(w)) {
                const char* text = gtk_button_get_label(GTK_BUTTON(w));
                if (text != nullptr && beschriftung == text) {
                    knopf = GTK_BUTTON(w);
                }
            }
        });
        if (knopf != nullptr) {
            if (dialog != nullptr) {
                *dialog = d;
            }
            return knopf;
        }
    }
    return nullptr;
}

GtkWindow* dialogMitText(const std::string& text) {
    for (GtkWindow* d : offeneDialoge()) {
        for (const std::string& t : beschriftungen(d)) {
            if (t == text) {
                return d;
            }
        }
    }
    return nullptr;
}

Knopfdruecker::Knopfdruecker(std::string beschriftung) : beschriftung_(std::move(beschriftung)) {
    quelle_ = g_timeout_add(
        20,
        [](gpointer selbst) -> gboolean {
            auto* k = static_cast<Knopfdruecker*>(selbst);
            GtkWindow* dialog = nullptr;
            if (GtkButton* knopf = knopfFinden(k->beschriftung_, &dialog)) {
                k->texte_ = beschriftungen(dialog);
                ++k->gedrueckt_;
                gtk_button_clicked(knopf);
            }
            return G_SOURCE_CONTINUE;
        },
        this);
}

Knopfdruecker::~Knopfdruecker() {
    g_source_remove(quelle_);
}

void bildschirmfoto(GtkWindow* fenster, const std::string& name) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(fenster));
    if (gdk == nullptr || !gtk_widget_get_visible(GTK_WIDGET(fenster))) {
        return;
    }
    // A web view paints when its web process has sent a frame, later than the window's own paint; the picture
    // is taken once the window shows more than one colour, or after a bound.
    auto aufnehmen = [&] {
        return gdk_pixbuf_get_from_window(gdk, 0, 0, gdk_window_get_width(gdk), gdk_window_get_height(gdk));
    };
    auto einfarbig = [](GdkPixbuf* b) {
        const guchar* p = gdk_pixbuf_read_pixels(b);
        int n = gdk_pixbuf_get_n_channels(b);
        int zeile = gdk_pixbuf_get_rowstride(b);
        for (int y = 0; y < gdk_pixbuf_get_height(b); y += 4) {
            for (int x = 0; x < gdk_pixbuf_get_width(b); x += 4) {
                if (std::memcmp(p + y * zeile + x * n, p, 3) != 0) {
                    return false;
                }
            }
        }
        return true;
    };
    GdkPixbuf* bild = nullptr;
    pumpenBis(
        [&] {
            if (bild != nullptr) {
                g_object_unref(bild);
            }
            bild = aufnehmen();
            return bild != nullptr && !einfarbig(bild);
        },
        std::chrono::seconds(10));
    std::string ordner = std::string(WH_TEST_BIN) + "/../gui-bilder";
    std::filesystem::create_directories(ordner);
    if (bild != nullptr) {
        gdk_pixbuf_save(bild, (ordner + "/" + name + ".png").c_str(), "png", nullptr, nullptr);
        g_object_unref(bild);
    }
}

}  // namespace wh::test
