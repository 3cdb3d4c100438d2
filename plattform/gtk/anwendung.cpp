// The application side of the GTK backend: the GtkApplication and its loop, the key window, the main menu, the
// workspace and the factory.
#include <glib-unix.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <utility>

#include "plattform/gtk/intern.h"

namespace wh::plattform::gtk {

namespace {

constexpr const char* fensterwahlAktion = "fenster-zeigen";
constexpr const char* menueaktionPraefix = "menue-";

// The accelerators of a key: Control where the shell's key goes with Command, Shift for a capital letter. The
// extra Control of full screen becomes Super, and full screen also answers to F11 as everywhere on Linux.
std::vector<std::string> tastenkuerzel(const Taste& taste, bool vollbild) {
    std::vector<std::string> kuerzel;
    if (taste.zeichen != 0) {
        std::string k = "<Primary>";
        char zeichen = taste.zeichen;
        if (g_ascii_isupper(zeichen)) {
            k += "<Shift>";
            zeichen = g_ascii_tolower(zeichen);
        }
        if (taste.control) {
            k += "<Super>";
        }
        k += zeichen;
        kuerzel.push_back(k);
    }
    if (vollbild) {
        kuerzel.emplace_back("F11");
    }
    return kuerzel;
}

bool istDatei(const std::string& pfad) {
    struct stat info {};
    return stat(pfad.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void ausnahmeMelden(const char* wo) noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        g_warning("%s: %s", wo, e.what());
    } catch (...) {
        g_warning("%s: unbekannte Ausnahme", wo);
    }
}

std::string ohneMnemonik(const std::string& text) {
    std::string ergebnis;
    for (char c : text) {
        ergebnis += c;
        if (c == '_') {
            ergebnis += '_';
        }
    }
    return ergebnis;
}

GtkFenster* alsGtk(Fenster& fenster) {
    return dynamic_cast<GtkFenster*>(&fenster);
}

std::unique_ptr<Plattform> erzeugen(Optionen optionen) {
    return std::make_unique<GtkPlattform>(std::move(optionen));
}

GtkPlattform::GtkPlattform(Optionen optionen) : optionen_(std::move(optionen)) {
    // The program name becomes the window class, so that desktops match the windows to the desktop entry of the
    // same name; it must be set before GTK starts.
    g_set_prgname(optionen_.anwendungsId.c_str());
    g_set_application_name("WettkampfHaus");
    // Without a session bus GApplication runs as a plain, non-unique application instead of failing.
    GApplicationFlags flags = optionen_.einzigeInstanz ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE;
    anwendung_ = uebernehmen(gtk_application_new(optionen_.anwendungsId.c_str(), flags));
    g_object_set(anwendung_.get(), "register-session", TRUE, nullptr);
    g_signal_connect(anwendung_.get(), "startup", G_CALLBACK(beiStart), this);
    g_signal_connect(anwendung_.get(), "activate", G_CALLBACK(beiAktivierung), this);
    g_signal_connect(anwendung_.get(), "shutdown", G_CALLBACK(beiEnde), this);
    abbruch_ = uebernehmen(g_cancellable_new());
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        signalquellen_.push_back(g_unix_signal_add(signal, beiSignal, this));
    }
}

GtkPlattform::~GtkPlattform() {
    g_cancellable_cancel(abbruch_.get());
    for (guint quelle : signalquellen_) {
        g_source_remove(quelle);
    }
    if (ueber_ != nullptr) {
        gtk_widget_destroy(ueber_);
    }
    if (kontext_ != nullptr) {
        g_signal_handlers_disconnect_by_data(kontext_, this);
    }
    if (wurzelFreigabe_ != 0) {
        g_source_remove(wurzelFreigabe_);
    }
    if (vorrat_) {
        gtk_widget_destroy(vorrat_->rohbau.fenster.get());
        vorrat_.reset();
    }
    if (spurlos_) {
        g_signal_handlers_disconnect_by_data(spurlos_.get(), this);
    }
    spurlos_.reset();
    wurzel_.reset();
    hauptmenueEntfernen();
    g_signal_handlers_disconnect_by_data(anwendung_.get(), this);
}

// ---- Application and loop --------------------------------------------------------------------------------------

void GtkPlattform::registrieren() {
    GApplication* app = G_APPLICATION(anwendung_.get());
    if (g_application_get_is_registered(app)) {
        return;
    }
    Fehler fehler;
    if (!g_application_register(app, nullptr, fehler.zeiger())) {
        g_warning("Anwendung nicht registriert: %s", fehler.text());
    }
}

void GtkPlattform::beiStart(GApplication* app, gpointer selbst) {
    geschuetzt("startup", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        // WebKit starts its processes at the first load; the hidden root view lets that happen first thing, while
        // the shell still builds its menus and waits for its server.
        p->prozesswurzel();
        // Closing the last window must never end the application.
        g_application_hold(app);
        std::string symbol = p->optionen_.ressourcen + "/icons/wettkampfhaus.svg";
        if (istDatei(symbol)) {
            gtk_window_set_default_icon_from_file(symbol.c_str(), nullptr);
        }
        GSimpleAction* wahl = g_simple_action_new(fensterwahlAktion, G_VARIANT_TYPE_UINT64);
        g_signal_connect(wahl, "activate", G_CALLBACK(beiFensterwahl), p);
        g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(wahl));
        g_object_unref(wahl);
    });
}

void GtkPlattform::beiAktivierung(GApplication*, gpointer selbst) {
    geschuetzt("activate", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        if (p->delegate_ == nullptr || p->beendet_) {
            return;
        }
        if (!p->gestartet_) {
            p->gestartet_ = true;
            p->delegate_->fertigGestartet();
            return;
        }
        bool sichtbar =
            std::any_of(p->fenster_.begin(), p->fenster_.end(), [](GtkFenster* f) { return f->sichtbar(); });
        p->ausloesen([&] { p->delegate_->wiedereroeffnet(sichtbar); });
    });
}

void GtkPlattform::beiEnde(GApplication*, gpointer selbst) {
    // The session's end and every other way out of the loop pass here; the delegate hears it once.
    geschuetzt("shutdown", [&] { static_cast<GtkPlattform*>(selbst)->beendenMelden(); });
}

gboolean GtkPlattform::beiSignal(gpointer selbst) {
    return geschuetzt("signal", G_SOURCE_CONTINUE, [&] {
        static_cast<GtkPlattform*>(selbst)->beenden();
        return G_SOURCE_CONTINUE;
    });
}

int GtkPlattform::ausfuehren(AppDelegate& delegate) {
    delegate_ = &delegate;
    registrieren();
    int status = g_application_run(G_APPLICATION(anwendung_.get()), 0, nullptr);
    delegate_ = nullptr;
    return status != 0 ? status : endstatus_;
}

void GtkPlattform::beendenMelden() {
    if (beendet_) {
        return;
    }
    beendet_ = true;
    if (delegate_ != nullptr) {
        geschuetzt("wirdBeendet", [&] { delegate_->wirdBeendet(); });
    }
}

void GtkPlattform::beenden(int status) {
    if (endstatus_ == 0) {
        endstatus_ = status;
    }
    beendenMelden();
    // A modal alert may be running its own loop; it ends unanswered so that the outer loop can end too.
    for (GMainLoop* schleife : schleifen_) {
        g_main_loop_quit(schleife);
    }
    GApplication* app = G_APPLICATION(anwendung_.get());
    if (g_application_get_is_registered(app)) {
        g_application_quit(app);
    }
}

void GtkPlattform::aktivieren() {
    Fenster* schluessel = schluesselFenster();
    if (schluessel != nullptr) {
        schluessel->nachVorne();
    }
}

void GtkPlattform::fensterAktiviert(GtkFenster* fenster) {
    zuletztAktiv_.erase(std::remove(zuletztAktiv_.begin(), zuletztAktiv_.end(), fenster), zuletztAktiv_.end());
    zuletztAktiv_.insert(zuletztAktiv_.begin(), fenster);
}

void GtkPlattform::fensterAbgemeldet(GtkFenster* fenster) {
    fenster_.erase(std::remove(fenster_.begin(), fenster_.end(), fenster), fenster_.end());
    zuletztAktiv_.erase(std::remove(zuletztAktiv_.begin(), zuletztAktiv_.end(), fenster), zuletztAktiv_.end());
    fensterlisteGeaendert();
}

// The key window is the one that most recently gained the focus or was brought to the front, as long as it
// shows. Focus changes arrive later than the request to present a window, and without a window manager none
// arrive at all; the order of these events is what a desktop would make key.
Fenster* GtkPlattform::schluesselFenster() {
    for (GtkFenster* f : zuletztAktiv_) {
        if (f->sichtbar()) {
            return f;
        }
    }
    return nullptr;
}

void GtkPlattform::spaeter(std::function<void()> aufgabe) {
    auto* daten = new std::function<void()>(std::move(aufgabe));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer d) -> gboolean {
            geschuetzt("spaeter", [&] { (*static_cast<std::function<void()>*>(d))(); });
            return G_SOURCE_REMOVE;
        },
        daten, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

void GtkPlattform::befehlAusfuehren(const std::function<void()>& befehl) {
    if (befehl) {
        geschuetzt("Menübefehl", [&] { befehl(); });
    }
}

// ---- Web views ---------------------------------------------------------------------------------------------------

void GtkPlattform::kontextEinrichten() {
    if (kontext_ != nullptr) {
        return;
    }
    kontext_ = webkit_web_context_get_default();
    // WebKitGTK keeps cookies in memory unless it is given a store for them, while the other website data
    // persists. A user who stays logged in to the web application must still be after a restart, so the
    // cookies go into WebKit's data folder of the application as well: the data manager's own folder, which
    // the default one leaves to WebKit's choice of XDG_DATA_HOME/<program name>.
    WebKitWebsiteDataManager* websitedaten = webkit_web_context_get_website_data_manager(kontext_);
    const char* eigenerOrdner = webkit_website_data_manager_get_base_data_directory(websitedaten);
    Text ordner(eigenerOrdner != nullptr ? g_strdup(eigenerOrdner)
                                         : g_build_filename(g_get_user_data_dir(), g_get_prgname(), nullptr));
    g_mkdir_with_parents(ordner.get(), 0700);
    Text datei(g_build_filename(ordner.get(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(websitedaten),
                                                 datei.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    kontextVorbereiten(kontext_);
}

void GtkPlattform::kontextVorbereiten(WebKitWebContext* kontext) {
    if (optionen_.proxy) {
        const char* ausnahmen[] = {"127.0.0.1", "localhost", "::1", nullptr};
        WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(optionen_.proxy->c_str(), ausnahmen);
        webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(kontext),
                                                               WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
        webkit_network_proxy_settings_free(proxy);
    }
    g_signal_connect(kontext, "download-started", G_CALLBACK(beiDownload), this);
}

WebKitWebContext* GtkPlattform::spurloserKontext() {
    if (!spurlos_) {
        spurlos_ = uebernehmen(webkit_web_context_new_ephemeral());
        kontextVorbereiten(spurlos_.get());
    }
    return spurlos_.get();
}

WebKitWebView* GtkPlattform::prozesswurzel() {
    if (!wurzel_) {
        kontextEinrichten();
        wurzel_ = halten(WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(kontext_)));
        webkit_web_view_load_uri(wurzel_.get(), "about:blank");
    }
    return wurzel_.get();
}

void GtkPlattform::wurzelAbgeloest() {
    // With one process for all windows every new view still joins the root; otherwise no later view needs it.
    // The view goes from the idle loop, not from inside the signal of the view that took over.
    if (optionen_.einWebprozess || !wurzel_ || wurzelFreigabe_ != 0) {
        return;
    }
    wurzelFreigabe_ = g_idle_add(
        [](gpointer selbst) -> gboolean {
            auto* p = static_cast<GtkPlattform*>(selbst);
            p->wurzelFreigabe_ = 0;
            if (!p->optionen_.einWebprozess) {
                p->wurzel_.reset();
            }
            return G_SOURCE_REMOVE;
        },
        this);
}

WebKitWebView* GtkPlattform::verwandteFuerNeues() {
    // The first window takes over the process that the root view started early; later windows get one of their
    // own unless all windows are to share one.
    if (optionen_.einWebprozess || !wurzelVergeben_) {
        wurzelVergeben_ = true;
        return prozesswurzel();
    }
    return nullptr;
}

namespace {

bool gleich(const FensterParameter& a, const FensterParameter& b) {
    return a.titel == b.titel && a.rahmen.breite == b.rahmen.breite && a.rahmen.hoehe == b.rahmen.hoehe &&
           a.minBreite == b.minBreite && a.minHoehe == b.minHoehe &&
           a.skripteOeffnenFenster == b.skripteOeffnenFenster && a.spurlos == b.spurlos;
}

}  // namespace

void GtkPlattform::fensterVorbereiten(const FensterParameter& parameter) {
    registrieren();
    kontextEinrichten();
    if (vorrat_) {
        return;
    }
    WebKitWebView* verwandte = verwandteFuerNeues();
    GtkFenster::Rohbau rohbau = GtkFenster::bauen(*this, parameter, kontext_, verwandte);
    rohbau.aufWurzel = verwandte != nullptr && verwandte == wurzel_.get();
    vorrat_ = Vorrat{parameter, std::move(rohbau)};
}

std::unique_ptr<Fenster> GtkPlattform::fensterErzeugen(const FensterParameter& parameter, FensterDelegate& delegate,
                                                       WebKonfig* konfig) {
    registrieren();
    kontextEinrichten();
    auto* gtkKonfig = dynamic_cast<GtkWebKonfig*>(konfig);
    GtkFenster::Rohbau rohbau;
    if (gtkKonfig == nullptr && vorrat_ && gleich(vorrat_->parameter, parameter)) {
        rohbau = std::move(vorrat_->rohbau);
        vorrat_.reset();
    } else {
        // A pop-up must share its opener's process. A window that must leave nothing on disk has a context and so
        // a process of its own; its pop-ups are related to it and so share that context.
        WebKitWebView* verwandte = nullptr;
        if (gtkKonfig != nullptr) {
            verwandte = gtkKonfig->anfragende();
        } else if (!parameter.spurlos) {
            verwandte = verwandteFuerNeues();
        }
        WebKitWebContext* kontext = parameter.spurlos && gtkKonfig == nullptr ? spurloserKontext() : kontext_;
        rohbau = GtkFenster::bauen(*this, parameter, kontext, verwandte);
        rohbau.aufWurzel = verwandte != nullptr && verwandte == wurzel_.get();
    }
    auto fenster =
        std::make_unique<GtkFenster>(*this, std::move(rohbau), delegate, gtkKonfig != nullptr, ++letzteFensternummer_);
    fenster_.push_back(fenster.get());
    fensterlisteGeaendert();
    return fenster;
}

void GtkPlattform::beiDownload(WebKitWebContext*, WebKitDownload* download, gpointer selbst) {
    geschuetzt("download-started", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        WebKitWebView* ansicht = webkit_download_get_web_view(download);
        for (GtkFenster* f : p->fenster_) {
            if (f->webansicht() == ansicht) {
                f->downloadBegonnen(download);
                return;
            }
        }
    });
}

int GtkPlattform::menueleistenHoehe() {
    if (menueleistenHoehe_) {
        return *menueleistenHoehe_;
    }
    GMenuModel* modell = gtk_application_get_menubar(anwendung_.get());
    if (modell == nullptr) {
        return 0;
    }
    Objekt<GtkWidget> leiste = halten(gtk_menu_bar_new_from_model(modell));
    gtk_widget_show_all(leiste.get());
    int minimum = 0;
    int natuerlich = 0;
    gtk_widget_get_preferred_height(leiste.get(), &minimum, &natuerlich);
    gtk_widget_destroy(leiste.get());
    menueleistenHoehe_ = natuerlich;
    return natuerlich;
}

// ---- Main menu -----------------------------------------------------------------------------------------------------

void GtkPlattform::hauptmenueEntfernen() {
    GtkApplication* app = anwendung_.get();
    for (const std::string& name : aktionsnamen_) {
        std::string voll = "app." + name;
        const char* keine[] = {nullptr};
        gtk_application_set_accels_for_action(app, voll.c_str(), keine);
        g_action_map_remove_action(G_ACTION_MAP(app), name.c_str());
    }
    aktionsnamen_.clear();
    menueaktionen_.clear();
    fensterliste_ = nullptr;
    statusEingehaengt_ = false;
    // After the loop has ended the application is no longer registered and refuses a new menu bar; the old one
    // then goes with the application itself.
    if (menueleiste_ && g_application_get_is_registered(G_APPLICATION(app))) {
        gtk_application_set_menubar(app, nullptr);
    }
    menueleiste_.reset();
}

void GtkPlattform::hauptmenueSetzen(std::vector<Menue> menues) {
    registrieren();
    hauptmenueEntfernen();
    menueleistenHoehe_.reset();
    GtkApplication* app = anwendung_.get();
    menueleiste_ = uebernehmen(g_menu_new());
    for (const Menue& menue : menues) {
        Objekt<GMenu> untermenue = uebernehmen(g_menu_new());
        Objekt<GMenu> abschnitt = uebernehmen(g_menu_new());
        auto abschnittSchliessen = [&] {
            if (g_menu_model_get_n_items(G_MENU_MODEL(abschnitt.get())) > 0) {
                g_menu_append_section(untermenue.get(), nullptr, G_MENU_MODEL(abschnitt.get()));
                abschnitt = uebernehmen(g_menu_new());
            }
        };
        for (const MenuePunkt& punkt : menue.punkte) {
            if (punkt.trenner) {
                abschnittSchliessen();
                continue;
            }
            std::string name = menueaktionPraefix + std::to_string(menueaktionen_.size());
            GSimpleAction* aktion = punkt.zustand ? g_simple_action_new_stateful(name.c_str(), nullptr,
                                                                                 g_variant_new_boolean(*punkt.zustand))
                                                  : g_simple_action_new(name.c_str(), nullptr);
            g_signal_connect(aktion, "activate", G_CALLBACK(beiMenueaktion), this);
            g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(aktion));
            g_object_unref(aktion);
            aktionsnamen_.push_back(name);
            bool vollbild = false;
            if (const auto* standard = std::get_if<StandardAktion>(&punkt.aktion)) {
                menueaktionen_.emplace_back(*standard);
                vollbild = *standard == StandardAktion::Vollbild;
            } else if (const auto* befehl = std::get_if<std::function<void()>>(&punkt.aktion)) {
                menueaktionen_.emplace_back(*befehl);
            } else {
                menueaktionen_.emplace_back(std::function<void()>{});
            }
            std::string voll = "app." + name;
            std::vector<std::string> kuerzel = tastenkuerzel(punkt.taste, vollbild);
            std::vector<const char*> zeiger;
            for (const std::string& k : kuerzel) {
                zeiger.push_back(k.c_str());
            }
            zeiger.push_back(nullptr);
            gtk_application_set_accels_for_action(app, voll.c_str(), zeiger.data());
            g_menu_append(abschnitt.get(), ohneMnemonik(punkt.titel).c_str(), voll.c_str());
        }
        abschnittSchliessen();
        if (menue.fenstermenue) {
            Objekt<GMenu> liste = uebernehmen(g_menu_new());
            fensterliste_ = liste.get();
            g_menu_append_section(untermenue.get(), nullptr, G_MENU_MODEL(liste.get()));
        }
        // The application menu has no title of its own; the menu bar shows the application's name there.
        std::string titel = menue.titel.empty() ? "WettkampfHaus" : menue.titel;
        g_menu_append_submenu(menueleiste_.get(), ohneMnemonik(titel).c_str(), G_MENU_MODEL(untermenue.get()));
    }
    statusmenueEinhaengen();
    gtk_application_set_menubar(app, G_MENU_MODEL(menueleiste_.get()));
    fenstermenueErneuern();
}

void GtkPlattform::statusmenueZeigen(GMenuModel* menue, const std::string& titel, bool zeigen) {
    const bool getragen = statusmenue_.get() == menue;
    if (zeigen == getragen) {
        return;
    }
    if (!zeigen || statusmenue_) {
        // The status menu is always the bar's last menu.
        if (statusEingehaengt_ && menueleiste_) {
            g_menu_remove(menueleiste_.get(), g_menu_model_get_n_items(G_MENU_MODEL(menueleiste_.get())) - 1);
        }
        statusEingehaengt_ = false;
        statusmenue_.reset();
    }
    if (zeigen) {
        statusmenue_ = halten(menue);
        statustitel_ = titel;
        statusmenueEinhaengen();
    }
}

void GtkPlattform::statusmenueEinhaengen() {
    if (menueleiste_ && statusmenue_ && !statusEingehaengt_) {
        g_menu_append_submenu(menueleiste_.get(), ohneMnemonik(statustitel_).c_str(), statusmenue_.get());
        statusEingehaengt_ = true;
    }
}

void GtkPlattform::beiMenueaktion(GSimpleAction* aktion, GVariant*, gpointer selbst) {
    geschuetzt("menu action", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        std::string name = g_action_get_name(G_ACTION(aktion));
        std::size_t index = std::stoul(name.substr(std::char_traits<char>::length(menueaktionPraefix)));
        if (index >= p->menueaktionen_.size()) {
            return;
        }
        // A copy, because the command may set a new main menu while it runs.
        auto was = p->menueaktionen_[index];
        p->ausloesen([&] {
            if (const auto* standard = std::get_if<StandardAktion>(&was)) {
                p->standardAusfuehren(*standard);
            } else {
                p->befehlAusfuehren(std::get<std::function<void()>>(was));
            }
        });
    });
}

void GtkPlattform::fensterlisteGeaendert() {
    fenstermenueErneuern();
}

void GtkPlattform::fenstermenueErneuern() {
    if (fensterliste_ == nullptr) {
        return;
    }
    g_menu_remove_all(fensterliste_);
    for (GtkFenster* f : fenster_) {
        if (!f->sichtbar()) {
            continue;
        }
        Objekt<GMenuItem> eintrag = uebernehmen(g_menu_item_new(ohneMnemonik(f->titel()).c_str(), nullptr));
        std::string aktion = std::string("app.") + fensterwahlAktion;
        g_menu_item_set_action_and_target_value(eintrag.get(), aktion.c_str(), g_variant_new_uint64(f->nummer()));
        g_menu_append_item(fensterliste_, eintrag.get());
    }
}

void GtkPlattform::beiFensterwahl(GSimpleAction*, GVariant* parameter, gpointer selbst) {
    geschuetzt("window choice", [&] {
        auto* p = static_cast<GtkPlattform*>(selbst);
        std::uint64_t nummer = g_variant_get_uint64(parameter);
        p->ausloesen([&] {
            for (GtkFenster* f : p->fenster_) {
                if (f->nummer() == nummer) {
                    f->nachVorne();
                    return;
                }
            }
        });
    });
}

void GtkPlattform::standardAusfuehren(StandardAktion aktion) {
    auto* schluessel = static_cast<GtkFenster*>(schluesselFenster());
    switch (aktion) {
        case StandardAktion::Ueber:
            ueberZeigen();
            break;
        case StandardAktion::Ausblenden:
            for (GtkFenster* f : fenster_) {
                if (f->sichtbar()) {
                    f->miniaturisieren();
                }
            }
            break;
        case StandardAktion::Beenden:
            beenden();
            break;
        case StandardAktion::Widerrufen:
            bearbeiten(WEBKIT_EDITING_COMMAND_UNDO, nullptr);
            break;
        case StandardAktion::Wiederholen:
            bearbeiten(WEBKIT_EDITING_COMMAND_REDO, nullptr);
            break;
        case StandardAktion::Ausschneiden:
            bearbeiten(WEBKIT_EDITING_COMMAND_CUT, gtk_editable_cut_clipboard);
            break;
        case StandardAktion::Kopieren:
            bearbeiten(WEBKIT_EDITING_COMMAND_COPY, gtk_editable_copy_clipboard);
            break;
        case StandardAktion::Einsetzen:
            bearbeiten(WEBKIT_EDITING_COMMAND_PASTE, gtk_editable_paste_clipboard);
            break;
        case StandardAktion::AllesAuswaehlen:
            bearbeiten(WEBKIT_EDITING_COMMAND_SELECT_ALL,
                       [](GtkEditable* feld) { gtk_editable_select_region(feld, 0, -1); });
            break;
        case StandardAktion::Vollbild:
            if (schluessel != nullptr) {
                schluessel->vollbildUmschalten();
            }
            break;
        case StandardAktion::Miniaturisieren:
            if (schluessel != nullptr) {
                schluessel->miniaturisieren();
            }
            break;
        case StandardAktion::Schliessen:
            if (schluessel != nullptr) {
                schluessel->schliessenAnfragen();
            }
            break;
    }
}

// An editing command goes to the text field of a dialog that has the focus, else to the key window's page.
void GtkPlattform::bearbeiten(const char* befehl, void (*feld)(GtkEditable*)) {
    GList* fenster = gtk_window_list_toplevels();
    GtkWidget* fokus = nullptr;
    for (GList* f = fenster; f != nullptr; f = f->next) {
        GtkWindow* w = GTK_WINDOW(f->data);
        if (gtk_window_is_active(w) && !GTK_IS_APPLICATION_WINDOW(w)) {
            fokus = gtk_window_get_focus(w);
        }
    }
    g_list_free(fenster);
    if (fokus != nullptr && GTK_IS_EDITABLE(fokus)) {
        if (feld != nullptr) {
            feld(GTK_EDITABLE(fokus));
        }
        return;
    }
    if (auto* schluessel = static_cast<GtkFenster*>(schluesselFenster())) {
        webkit_web_view_execute_editing_command(schluessel->webansicht(), befehl);
    }
}

void GtkPlattform::ueberZeigen() {
    if (ueber_ == nullptr) {
        ueber_ = gtk_about_dialog_new();
        GtkAboutDialog* ueber = GTK_ABOUT_DIALOG(ueber_);
        gtk_about_dialog_set_program_name(ueber, "WettkampfHaus");
        gtk_about_dialog_set_version(ueber, "1.4.0");
        std::string symbol = optionen_.ressourcen + "/icons/wettkampfhaus.svg";
        if (istDatei(symbol)) {
            if (GdkPixbuf* bild = gdk_pixbuf_new_from_file_at_size(symbol.c_str(), 128, 128, nullptr)) {
                gtk_about_dialog_set_logo(ueber, bild);
                g_object_unref(bild);
            }
        }
        g_signal_connect(ueber_, "response", G_CALLBACK(gtk_widget_hide), nullptr);
        g_signal_connect(ueber_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    }
    if (auto* schluessel = static_cast<GtkFenster*>(schluesselFenster())) {
        gtk_window_set_transient_for(GTK_WINDOW(ueber_), schluessel->fenster());
    }
    gtk_window_present(GTK_WINDOW(ueber_));
}

std::unique_ptr<StatusSymbol> GtkPlattform::statusSymbolErzeugen(const StatusSymbolParameter& parameter, Menue menue) {
    registrieren();
    return std::make_unique<GtkStatusSymbol>(*this, optionen_.anwendungsId, parameter, menue);
}

std::string GtkPlattform::symbolordner() const {
    Text ordner(g_canonicalize_filename((optionen_.ressourcen + "/../icons").c_str(), nullptr));
    return ordner.get();
}

// The status image "Menueleiste" is installed into the icon theme as the application's symbolic icon (see
// cmake/Paket.cmake; the build tree has the same folder), so that a panel draws it in its own colours. The item
// takes the icon's name.
std::optional<std::string> GtkPlattform::bildSuchen(const std::string& name) {
    constexpr const char* statusbild = "de.wettkampfhaus.WettkampfHaus-symbolic";
    if (name != "Menueleiste" || optionen_.ressourcen.empty() ||
        !istDatei(symbolordner() + "/hicolor/symbolic/apps/" + statusbild + ".svg")) {
        return std::nullopt;
    }
    return std::string(statusbild);
}

// ---- Workspace -----------------------------------------------------------------------------------------------------

bool GtkPlattform::urlOeffnen(const std::string& url) {
    // Launching through GIO reports whether a handler started; gtk_show_uri_on_window claims success even when
    // nothing opened.
    Objekt<GAppLaunchContext> kontext;
    if (GdkDisplay* anzeige = gdk_display_get_default()) {
        kontext = uebernehmen(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(anzeige)));
    }
    Fehler fehler;
    bool gestartet = g_app_info_launch_default_for_uri(url.c_str(), kontext.get(), fehler.zeiger());
    if (!gestartet) {
        g_message("Nicht geöffnet: %s (%s)", url.c_str(), fehler.text());
    }
    return gestartet;
}

std::size_t GtkPlattform::downloadNamensgrenze(const std::string& ordner) {
    // WebKitGTK writes a download into "<name>.wkdownload" beside its destination and renames it at the end.
    constexpr std::size_t zwischenendung = std::char_traits<char>::length(".wkdownload");
    std::size_t grenze = Plattform::downloadNamensgrenze(ordner);
    return grenze > zwischenendung ? grenze - zwischenendung : 1;
}

void GtkPlattform::dateiZeigen(const std::string& pfad) {
    Text uri(g_filename_to_uri(pfad.c_str(), nullptr, nullptr));
    Text ordner(g_path_get_dirname(pfad.c_str()));
    Text ordnerUri(g_filename_to_uri(ordner.get(), nullptr, nullptr));
    if (!uri || !ordnerUri) {
        return;
    }
    auto ordnerOeffnen = [](const char* adresse) {
        Fehler fehler;
        if (!g_app_info_launch_default_for_uri(adresse, nullptr, fehler.zeiger())) {
            g_message("Ordner nicht geöffnet: %s (%s)", adresse, fehler.text());
        }
    };
    GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(anwendung_.get()));
    Objekt<GDBusConnection> eigenerBus;
    if (bus == nullptr) {
        eigenerBus = uebernehmen(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
        bus = eigenerBus.get();
    }
    if (bus == nullptr) {
        ordnerOeffnen(ordnerUri.get());
        return;
    }
    // The file manager's interface selects the file; where no file manager offers it, the folder opens.
    const char* uris[] = {uri.get(), nullptr};
    g_dbus_connection_call(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, abbruch_.get(),
        [](GObject* quelle, GAsyncResult* ergebnis, gpointer daten) {
            Text ordner(static_cast<gchar*>(daten));
            Fehler fehler;
            GVariant* antwort = g_dbus_connection_call_finish(G_DBUS_CONNECTION(quelle), ergebnis, fehler.zeiger());
            if (antwort != nullptr) {
                g_variant_unref(antwort);
                return;
            }
            if (g_error_matches(fehler.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                return;
            }
            Fehler start;
            if (!g_app_info_launch_default_for_uri(ordner.get(), nullptr, start.zeiger())) {
                g_message("Ordner nicht geöffnet: %s (%s)", ordner.get(), start.text());
            }
        },
        ordnerUri.release());
}

}  // namespace wh::plattform::gtk
