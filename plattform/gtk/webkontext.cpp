// The WebKit side of the GTK backend: the web contexts (the persistent one and the one that leaves nothing on
// disk), the hidden root view that starts the web process early, the sharing of processes between windows and the
// window built ahead of need.
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "plattform/gtk/anwendung.h"
#include "plattform/gtk/fenster.h"
#include "plattform/gtk/webkonfig.h"

namespace wh::plattform::gtk {

namespace {

// WebKit keeps the cookies, the login's among them, local storage and copies of the pages in its folders of the
// application, and makes the folders and files inside with the umask's modes. So the two folders themselves are
// the user's own: made 0700 with any missing parents, and one that is there already, as an older start or another
// program left it, loses every right of group and others. Another account's folder keeps its mode.
void nurFuerDenBenutzer(const char* ordner) {
    g_mkdir_with_parents(ordner, 0700);
    GStatBuf angaben{};
    if (g_stat(ordner, &angaben) == 0 && S_ISDIR(angaben.st_mode) && angaben.st_uid == ::geteuid() &&
        (angaben.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        g_chmod(ordner, static_cast<int>(angaben.st_mode & 07777 & ~static_cast<mode_t>(S_IRWXG | S_IRWXO)));
    }
}

}  // namespace

void GtkPlattform::kontextEinrichten() {
    if (kontext_ != nullptr) {
        return;
    }
    kontext_ = webkit_web_context_get_default();
    // WebKitGTK keeps cookies in memory unless it is given a store for them, while the other website data
    // persists. A user who stays logged in to the web application must still be after a restart, so the
    // cookies go into WebKit's data folder of the application as well: the data manager's own folder, which
    // the default one leaves to WebKit's choice of XDG_DATA_HOME/<program name>, as it does the cache folder in
    // XDG_CACHE_HOME. Both are settled before WebKit's processes start and write to them.
    WebKitWebsiteDataManager* websitedaten = webkit_web_context_get_website_data_manager(kontext_);
    const char* eigenerOrdner = webkit_website_data_manager_get_base_data_directory(websitedaten);
    Text ordner(eigenerOrdner != nullptr ? g_strdup(eigenerOrdner)
                                         : g_build_filename(g_get_user_data_dir(), g_get_prgname(), nullptr));
    const char* eigenerCache = webkit_website_data_manager_get_base_cache_directory(websitedaten);
    Text cache(eigenerCache != nullptr ? g_strdup(eigenerCache)
                                       : g_build_filename(g_get_user_cache_dir(), g_get_prgname(), nullptr));
    nurFuerDenBenutzer(ordner.get());
    nurFuerDenBenutzer(cache.get());
    Text datei(g_build_filename(ordner.get(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(websitedaten),
                                                 datei.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    kontextVorbereiten(kontext_);
}

void GtkPlattform::kontextVorbereiten(WebKitWebContext* kontext) {
    // The web processes show only the shell's own server's pages, yet a hole in WebKit would otherwise be the
    // user's whole account: they run in WebKit's own sandbox (bubblewrap), which holds no home folder. It must be
    // switched on before the context's first web process exists, and every context is prepared before its first
    // view.
    webkit_web_context_set_sandbox_enabled(kontext, optionen_.sandkasten ? TRUE : FALSE);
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
    // No later view needs the root. It goes from the idle loop, not from inside the signal of the view that took
    // over.
    if (!wurzel_ || wurzelFreigabe_ != 0) {
        return;
    }
    wurzelFreigabe_ = g_idle_add(
        [](gpointer selbst) noexcept -> gboolean {
            return geschuetzt("root view release", G_SOURCE_REMOVE, [&] {
                auto* p = static_cast<GtkPlattform*>(selbst);
                p->wurzelFreigabe_ = 0;
                p->wurzel_.reset();
                return G_SOURCE_REMOVE;
            });
        },
        this);
}

WebKitWebView* GtkPlattform::verwandteFuerNeues() {
    // The first window takes over the process that the root view started early; later windows get one of their
    // own, so that a page's dialog in one window never stalls the page of another.
    if (!wurzelVergeben_) {
        wurzelVergeben_ = true;
        return prozesswurzel();
    }
    return nullptr;
}

// The first window built ahead of need also makes the root view, and so starts WebKit's network and web processes:
// nothing starts them earlier, so that this work can fill a wait of the caller's.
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
    if (gtkKonfig == nullptr && vorrat_ && vorrat_->parameter == parameter) {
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

}  // namespace wh::plattform::gtk
