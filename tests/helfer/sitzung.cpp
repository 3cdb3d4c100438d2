/*
 * Builds a desktop session for the tests out of child processes and then operates the menus of the
 * programs in it over D-Bus. The session starts the X server, the bus and the window manager in
 * that order, because each later one needs the address the earlier ones report, and a failed step
 * leaves its reason in fehler_ and ends the setup. The status watcher runs on a thread of its own
 * and shares its list of items with the test's thread under one lock. The menu functions open a
 * short-lived connection per call, read the menu afresh, find a row by its label and trigger it.
 */
#include "helfer/sitzung.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "helfer/programm.h"
#include "helfer/sitzungsfaden.h"

namespace wh::test {

namespace {

using namespace std::chrono_literals;

// anmelden() registers the first interface of this description. Both methods take exactly one
// string, which is why beiAufruf() can unpack its parameters before it looks at the method's name.
constexpr const char* beobachterXml =
    "<node>"
    " <interface name='org.kde.StatusNotifierWatcher'>"
    "  <method name='RegisterStatusNotifierItem'><arg type='s' name='service' direction='in'/></method>"
    "  <method name='RegisterStatusNotifierHost'><arg type='s' name='service' direction='in'/></method>"
    "  <property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "  <property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "  <property name='ProtocolVersion' type='i' access='read'/>"
    "  <signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "  <signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "  <signal name='StatusNotifierHostRegistered'/>"
    " </interface>"
    "</node>";

// Opens a new connection rather than GLib's shared one, so each caller releases its own with
// g_object_unref. The reason for a failure is dropped; the caller only sees nullptr.
GDBusConnection* verbinden(const std::string& adresse) {
    GError* fehler = nullptr;
    GDBusConnection* verbindung = g_dbus_connection_new_for_address_sync(
        adresse.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &fehler);
    if (fehler != nullptr) {
        g_error_free(fehler);
    }
    return verbindung;
}

// A synchronous call; the reply, or nullptr on an error (which is then in `fehlertext`).
GVariant* rufen(GDBusConnection* bus, const std::string& ziel, const std::string& pfad, const char* schnittstelle,
                const char* methode, GVariant* parameter, const char* antworttyp, std::string* fehlertext = nullptr) {
    // The call takes over a floating `parameter`, so callers pass g_variant_new() directly and
    // never release it. A reply whose type differs from `antworttyp` counts as an error, so
    // callers may unpack a reply with the matching format without checking it. The caller owns the
    // reply; after 20 seconds without one the call fails.
    GError* fehler = nullptr;
    GVariant* antwort = g_dbus_connection_call_sync(bus, ziel.c_str(), pfad.c_str(), schnittstelle, methode, parameter,
                                                    antworttyp != nullptr ? G_VARIANT_TYPE(antworttyp) : nullptr,
                                                    G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, &fehler);
    if (fehler != nullptr) {
        if (fehlertext != nullptr) {
            *fehlertext = fehler->message;
        }
        g_error_free(fehler);
    }
    return antwort;
}

// The ids and labels of a dbusmenu layout (ia{sv}av), depth first.
void zeilenSammeln(GVariant* layout, std::vector<std::pair<int, std::string>>& zeilen) {
    // A row is added before its children are visited, so the list keeps the order in which the
    // menu reads from top to bottom.
    gint32 id = 0;
    GVariant* eigenschaften = nullptr;
    GVariant* kinder = nullptr;
    g_variant_get(layout, "(i@a{sv}@av)", &id, &eigenschaften, &kinder);
    // Both strings are borrowed from `eigenschaften` and stay valid only until it is released at
    // the end.
    const char* beschriftung = nullptr;
    const char* typ = nullptr;
    g_variant_lookup(eigenschaften, "type", "&s", &typ);
    // A row without a type is an ordinary one; a row without a label is left out, but its children
    // are still visited.
    if (g_variant_lookup(eigenschaften, "label", "&s", &beschriftung) &&
        (typ == nullptr || std::string(typ) != "separator")) {
        zeilen.emplace_back(id, ohneZugriffstaste(beschriftung));
    }
    GVariantIter iter;
    g_variant_iter_init(&iter, kinder);
    // Each child sits in a variant of its own and must be unwrapped before it has the layout type
    // this function unpacks.
    while (GVariant* kind = g_variant_iter_next_value(&iter)) {
        GVariant* inhalt = g_variant_get_variant(kind);
        zeilenSammeln(inhalt, zeilen);
        g_variant_unref(inhalt);
        g_variant_unref(kind);
    }
    g_variant_unref(eigenschaften);
    g_variant_unref(kinder);
}

// Asks the item for its menu's path, then asks that path for the layout. An empty result means
// that the connection or one of the two calls failed: a menu without rows still yields the entry
// with the path.
std::vector<std::pair<int, std::string>> statuszeilen(const std::string& adresse, const Statuseintrag& eintrag) {
    std::vector<std::pair<int, std::string>> zeilen;
    GDBusConnection* bus = verbinden(adresse);
    if (bus == nullptr) {
        return zeilen;
    }
    // The item names the path of its menu.
    GVariant* menue = rufen(bus, eintrag.busname, eintrag.pfad, "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), "(v)");
    if (menue != nullptr) {
        GVariant* wert = nullptr;
        g_variant_get(menue, "(v)", &wert);
        // Copied into a string of its own, because the text belongs to `wert`, which is released
        // next.
        const std::string menuepfad = g_variant_get_string(wert, nullptr);
        g_variant_unref(wert);
        g_variant_unref(menue);
        const char* keine[] = {nullptr};
        // Parent 0 is the root, depth -1 asks for the whole tree, and the empty name list asks for
        // all properties.
        GVariant* layout = rufen(bus, eintrag.busname, menuepfad, "com.canonical.dbusmenu", "GetLayout",
                                 g_variant_new("(ii^as)", 0, -1, keine), "(u(ia{sv}av))");
        if (layout != nullptr) {
            guint32 revision = 0;
            GVariant* wurzel = nullptr;
            g_variant_get(layout, "(u@(ia{sv}av))", &revision, &wurzel);
            zeilenSammeln(wurzel, zeilen);
            g_variant_unref(wurzel);
            g_variant_unref(layout);
            // The menu's path rides along as the id -1, so that the click needs no second look-up.
            zeilen.insert(zeilen.begin(), {-1, menuepfad});
        }
    }
    g_object_unref(bus);
    return zeilen;
}

// The items of the subscribed groups of a menu exported by GMenuExporter: (group, menu) → items.
using Menuegruppen = std::map<std::pair<guint32, guint32>, std::vector<GVariant*>>;

// Reads one group of menus and then, recursively, the groups its items link to. A call that fails
// leaves its group out of `gruppen`, and zeileSuchen() treats such a gap as a menu without the
// row.
void gruppenLesen(GDBusConnection* bus, const std::string& ziel, const std::string& pfad, guint32 gruppe,
                  Menuegruppen& gruppen, std::set<guint32>& gelesen) {
    // Groups may link to each other or be linked twice; without this check the recursion could run
    // forever or store items twice.
    if (!gelesen.insert(gruppe).second) {
        return;
    }
    GVariantBuilder liste;
    g_variant_builder_init(&liste, G_VARIANT_TYPE("au"));
    g_variant_builder_add(&liste, "u", gruppe);
    GVariant* antwort =
        rufen(bus, ziel, pfad, "org.gtk.Menus", "Start", g_variant_new("(au)", &liste), "(a(uuaa{sv}))");
    if (antwort == nullptr) {
        return;
    }
    GVariantIter* menues = nullptr;
    g_variant_get(antwort, "(a(uuaa{sv}))", &menues);
    guint32 g = 0;
    guint32 m = 0;
    GVariantIter* eintraege = nullptr;
    // Links are only collected while the reply is being read; they are followed once the reply and
    // its iterators are released.
    std::vector<guint32> verweise;
    while (g_variant_iter_next(menues, "(uuaa{sv})", &g, &m, &eintraege)) {
        auto& zeilen = gruppen[{g, m}];
        while (GVariant* eintrag = g_variant_iter_next_value(eintraege)) {
            // A link is a pair of group and menu. The group is enough here, since Start delivers
            // every menu of a group at once.
            for (const char* art : {":section", ":submenu"}) {
                guint32 vg = 0;
                guint32 vm = 0;
                if (g_variant_lookup(eintrag, art, "(uu)", &vg, &vm)) {
                    verweise.push_back(vg);
                }
            }
            // The reference obtained from the iterator moves into `gruppen`; menueleisteKlicken()
            // releases it when it is done.
            zeilen.push_back(eintrag);
        }
        // Every round of the outer loop allocates a new inner iterator, so it is freed here and
        // not after the loop.
        g_variant_iter_free(eintraege);
    }
    g_variant_iter_free(menues);
    g_variant_unref(antwort);
    for (guint32 v : verweise) {
        gruppenLesen(bus, ziel, pfad, v, gruppen, gelesen);
    }
}

// The item of the row `zeile` with an action below the items of (group, menu), sections followed; held by
// `gruppen`.
GVariant* zeileSuchen(const Menuegruppen& gruppen, std::pair<guint32, guint32> wo, const std::string& zeile) {
    // Searches in menu order and answers the first match. Submenus are not entered, so a row
    // inside one is found only when the search starts at that submenu's own pair.
    auto it = gruppen.find(wo);
    if (it == gruppen.end()) {
        return nullptr;
    }
    for (GVariant* eintrag : it->second) {
        guint32 g = 0;
        guint32 m = 0;
        // A section is a container whose rows appear in the surrounding menu: its contents are
        // searched in place, and its own label is never compared with `zeile`.
        if (g_variant_lookup(eintrag, ":section", "(uu)", &g, &m)) {
            if (GVariant* gefunden = zeileSuchen(gruppen, {g, m}, zeile)) {
                return gefunden;
            }
            continue;
        }
        const char* beschriftung = nullptr;
        const char* aktion = nullptr;
        if (g_variant_lookup(eintrag, "label", "&s", &beschriftung) &&
            g_variant_lookup(eintrag, "action", "&s", &aktion) && zeile == ohneZugriffstaste(beschriftung)) {
            return eintrag;
        }
    }
    return nullptr;
}

}  // namespace

// ---- The watcher -------------------------------------------------------------------------------------------------

struct Statusbeobachter::Zustand {
    // Guards the fields down to `eintraege`: the watcher's thread writes them while the test's
    // thread reads them.
    mutable std::mutex sperre;
    std::condition_variable geaendert;
    // Stays false when there is no connection, when the name request fails or when another process
    // already owns the name.
    bool besitztNamen = false;
    bool host = true;
    // Counts how often the host property was read, so that a test can tell whether a program has
    // asked yet.
    int hostFragen = 0;
    std::vector<Statuseintrag> eintraege;
    // Only on the watcher's thread.
    guint objekt = 0;
    GDBusNodeInfo* info = nullptr;
    // Last: it ends, and with it the callbacks into the fields above, before they do.
    std::optional<Busfaden> faden;

    // Runs on the watcher's thread. From sender ":1.7", the argument "/menu/item" gives the entry
    // (":1.7", "/menu/item"); the argument "org.example.Item" gives ("org.example.Item",
    // "/StatusNotifierItem"). Registering a host is answered but changes nothing.
    static void beiAufruf(GDBusConnection* bus, const gchar* sender, const gchar* pfad, const gchar* schnittstelle,
                          const gchar* methode, GVariant* parameter, GDBusMethodInvocation* aufruf, gpointer selbst) {
        auto* z = static_cast<Zustand*>(selbst);
        const char* dienst = nullptr;
        g_variant_get(parameter, "(&s)", &dienst);
        if (std::string(methode) == "RegisterStatusNotifierItem") {
            // An item names either its object path (on the caller's connection) or a bus name of its own.
            Statuseintrag eintrag{sender, dienst};
            if (dienst[0] != '/') {
                eintrag = {dienst, "/StatusNotifierItem"};
            }
            {
                // The lock ends with this block, so that a woken eintragAbwarten() can take it at
                // once and the signal is sent without holding it.
                std::lock_guard<std::mutex> halten(z->sperre);
                z->eintraege.push_back(eintrag);
            }
            z->geaendert.notify_all();
            // Bus name and path joined without a separator, as in ":1.7/menu/item";
            // beiEigenschaft() lists the items in the same form.
            const std::string name = eintrag.busname + eintrag.pfad;
            g_dbus_connection_emit_signal(bus, nullptr, pfad, schnittstelle, "StatusNotifierItemRegistered",
                                          g_variant_new("(s)", name.c_str()), nullptr);
        }
        // Each call needs an answer, or the caller would wait until its timeout. A null value
        // stands for an empty reply.
        g_dbus_method_invocation_return_value(aufruf, nullptr);
    }

    static GVariant* beiEigenschaft(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                    GError**, gpointer selbst) {
        auto* z = static_cast<Zustand*>(selbst);
        const std::string was = name;
        if (was == "IsStatusNotifierHostRegistered") {
            std::lock_guard<std::mutex> halten(z->sperre);
            ++z->hostFragen;
            return g_variant_new_boolean(z->host);
        }
        if (was == "ProtocolVersion") {
            return g_variant_new_int32(0);
        }
        // The one property left is the list of registered items.
        GVariantBuilder liste;
        g_variant_builder_init(&liste, G_VARIANT_TYPE("as"));
        std::lock_guard<std::mutex> halten(z->sperre);
        for (const auto& e : z->eintraege) {
            g_variant_builder_add(&liste, "s", (e.busname + e.pfad).c_str());
        }
        return g_variant_builder_end(&liste);
    }

    // On the watcher's thread: a host registered.
    void hostRegistriert(GDBusConnection* bus) {
        {
            // Set before the signals go out, so that a program that reads the property in response
            // to them already gets true.
            std::lock_guard<std::mutex> halten(sperre);
            host = true;
        }
        if (bus == nullptr) {
            return;
        }
        // The change is announced twice: by the watcher's own signal, and by the standard property
        // signal for clients that keep a cached value.
        g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                      "StatusNotifierHostRegistered", nullptr, nullptr);
        GVariantBuilder eigenschaften;
        g_variant_builder_init(&eigenschaften, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&eigenschaften, "{sv}", "IsStatusNotifierHostRegistered", g_variant_new_boolean(TRUE));
        const char* keine[] = {nullptr};
        g_dbus_connection_emit_signal(
            bus, nullptr, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "PropertiesChanged",
            g_variant_new("(sa{sv}^as)", "org.kde.StatusNotifierWatcher", &eigenschaften, keine), nullptr);
    }

    // On the watcher's thread, with its connection open.
    void anmelden(GDBusConnection* bus) {
        // The object is registered before the name is requested. A program that reacts to the
        // name's appearance can call the object immediately; in the other order its first call
        // could come too early.
        info = g_dbus_node_info_new_for_xml(beobachterXml, nullptr);
        if (bus == nullptr || info == nullptr) {
            return;
        }
        static const GDBusInterfaceVTable tabelle = {beiAufruf, beiEigenschaft, nullptr, {}};
        objekt = g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &tabelle, this,
                                                   nullptr, nullptr);
        GVariant* antwort =
            rufen(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                  g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u /* DO_NOT_QUEUE */), "(u)");
        // Remains 0 when the request got no reply, which then counts as not owning the name.
        guint32 ergebnis = 0;
        if (antwort != nullptr) {
            g_variant_get(antwort, "(u)", &ergebnis);
            g_variant_unref(antwort);
        }
        std::lock_guard<std::mutex> halten(sperre);
        besitztNamen = ergebnis == 1;  // PRIMARY_OWNER
    }

    void abmelden(GDBusConnection* bus) {
        // The id is 0 when nothing was registered, as after a missing connection.
        if (objekt != 0) {
            g_dbus_connection_unregister_object(bus, objekt);
        }
        if (info != nullptr) {
            g_dbus_node_info_unref(info);
        }
    }
};

Statusbeobachter::Statusbeobachter(const std::string& busAdresse, bool host) : zustand_(std::make_shared<Zustand>()) {
    // The callbacks hold a reference to the state itself, not to this object; the state lives on
    // the heap and keeps its address.
    Zustand& z = *zustand_;
    // Written without the lock, which is possible only because the thread starts with the emplace
    // below. Moving it after that would race with beiEigenschaft().
    z.host = host;
    z.faden.emplace(
        busAdresse, [&z](GDBusConnection* bus) { z.anmelden(bus); }, [&z](GDBusConnection* bus) { z.abmelden(bus); });
}

Statusbeobachter::~Statusbeobachter() = default;

bool Statusbeobachter::bereit() const {
    std::lock_guard<std::mutex> halten(zustand_->sperre);
    return zustand_->besitztNamen;
}

// Answers a copy, so the caller can go through it while further items register.
std::vector<Statuseintrag> Statusbeobachter::eintraege() const {
    std::lock_guard<std::mutex> halten(zustand_->sperre);
    return zustand_->eintraege;
}

// Returns at once when an item is already there, so it does not matter whether the item registers
// before or after the call. With several items it is the one that registered first.
std::optional<Statuseintrag> Statusbeobachter::eintragAbwarten(std::chrono::milliseconds grenze) const {
    std::unique_lock<std::mutex> halten(zustand_->sperre);
    if (!zustand_->geaendert.wait_for(halten, grenze, [&] { return !zustand_->eintraege.empty(); })) {
        return std::nullopt;
    }
    return zustand_->eintraege.front();
}

int Statusbeobachter::hostFragen() const {
    std::lock_guard<std::mutex> halten(zustand_->sperre);
    return zustand_->hostFragen;
}

// Plays a panel that turns up late, after a construction with `host` false. The work is handed to
// the watcher's thread, where the connection is used.
void Statusbeobachter::hostMelden() {
    Zustand& z = *zustand_;
    z.faden->aufrufen([&z] { z.hostRegistriert(z.faden->bus()); });
}

// ---- Child processes ---------------------------------------------------------------------------------------------

Dienst::Dienst(std::vector<std::string> argumente, int meldeFd, const std::string& protokoll) {
    // With a `meldeFd` the child gets the pipe's write end under that number. Both ends are
    // close-on-exec, so that other programs started by the test do not inherit them and hold the
    // pipe open.
    int rohr[2] = {-1, -1};
    if (meldeFd >= 0 && ::pipe2(rohr, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Built before the fork, since the child should not allocate memory between fork and exec. The
    // pointers refer to the by-value `argumente`, which outlives the call to execvp.
    std::vector<char*> argv;
    for (std::string& a : argumente) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::setpgid(0, 0);
        const int leer = ::open("/dev/null", O_RDWR);
        // What the services tell on their own (the bus about its descriptor limit, the X server about its
        // fonts) is not the test's output; it goes to their log, where one is asked for.
        const int fehler = protokoll.empty() ? leer : ::open(protokoll.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(leer, STDIN_FILENO);
        ::dup2(leer, STDOUT_FILENO);
        ::dup2(fehler >= 0 ? fehler : leer, STDERR_FILENO);
        if (meldeFd >= 0) {
            // dup2 onto the same number does nothing and would leave close-on-exec set, so the
            // program would start without its descriptor; here the flag is cleared instead. In the
            // usual case, say write end 4 and `meldeFd` 3, the copy made by dup2 does not carry
            // the flag.
            if (rohr[1] == meldeFd) {
                ::fcntl(meldeFd, F_SETFD, 0);
            } else {
                ::dup2(rohr[1], meldeFd);
            }
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid_, pid_);
    // The parent must give up its write end, or meldung() would never see the end of the pipe when
    // the child exits without a word.
    if (meldeFd >= 0) {
        ::close(rohr[1]);
        lesen_ = rohr[0];
    }
}

// Asks the whole process group to end, gives the service ten seconds and then kills the group.
// Collecting the status with waitpid also keeps the ended child from remaining as a zombie.
Dienst::~Dienst() {
    if (lesen_ >= 0) {
        ::close(lesen_);
    }
    if (pid_ > 0) {
        ::kill(-pid_, SIGTERM);
        int status = 0;
        if (!warten([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 10s)) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
}

bool Dienst::laeuft() const {
    return pid_ > 0 && prozessLebt(pid_);
}

// Answers one line without its newline. A line cut off by the end of the pipe or by the time limit
// is discarded, and a service started without a `meldeFd` gives nullopt immediately.
std::optional<std::string> Dienst::meldung(std::chrono::milliseconds grenze) {
    std::string text;
    const auto frist = std::chrono::steady_clock::now() + grenze;
    while (lesen_ >= 0 && std::chrono::steady_clock::now() < frist) {
        // Waits in slices of 50 ms, so the limit is checked regularly even when nothing arrives.
        pollfd p{lesen_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        // Reading single characters leaves whatever follows the newline in the pipe for the next
        // call.
        char zeichen = 0;
        if (::read(lesen_, &zeichen, 1) != 1) {
            return std::nullopt;
        }
        if (zeichen == '\n') {
            return text;
        }
        text += zeichen;
    }
    return std::nullopt;
}

// ---- The session -------------------------------------------------------------------------------------------------

Sitzung::Sitzung(bool mitBeobachter, const std::string& bildschirm) {
    // Xvfb takes the first free display number and reports it; the bus reports its address.
    const std::string xLog = protokolle_ / "xvfb.log";
    // The 3 after -displayfd and the `meldeFd` argument must be the same number, or the report
    // never reaches the pipe.
    x_ = std::make_unique<Dienst>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", bildschirm, "-nolisten", "tcp"}, 3, xLog);
    const auto nummer = x_->meldung(60s);
    if (!nummer) {
        fehler_ = "Xvfb meldet kein Display" + befund(*x_, xLog);
        return;
    }
    // The server reports the bare number: "99" becomes the display ":99".
    anzeige_ = ":" + *nummer;
    // Before the bus: the services it starts (the accessibility bus, whose socket is named after the display) belong
    // to this session's display, not to the display of whatever started the test.
    anzeigeVariable_ = std::make_unique<Umgebung>("DISPLAY", anzeige_);
    busDienst_ = std::make_unique<Dienst>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"}, 3);
    const auto adresse = busDienst_->meldung(30s);
    if (!adresse) {
        fehler_ = "dbus-daemon meldet keine Adresse";
        return;
    }
    bus_ = *adresse;
    // Set before the window manager and the tests' programs start: Programm passes this variable
    // and DISPLAY on from the test process.
    busVariable_ = std::make_unique<Umgebung>("DBUS_SESSION_BUS_ADDRESS", bus_);

    const std::string wmLog = protokolle_ / "openbox.log";
    // A window manager announces itself with the EWMH properties of the root window, desktops among them. On a
    // loaded machine openbox has been seen to end at its start without a word; a second one is then started.
    bool wmBereit = false;
    for (int versuch = 0; versuch < 3 && !wmBereit; ++versuch) {
        fensterverwaltung_ = std::make_unique<Dienst>(std::vector<std::string>{"openbox", "--sm-disable"}, -1, wmLog);
        // The wait also ends when openbox has exited, so that a failed start costs no full minute.
        // The second laeuft() then tells a ready window manager from one that is gone.
        wmBereit =
            warten(
                [&] {
                    const auto e = befehl({"xdotool", "get_num_desktops"});
                    return (e && WIFEXITED(e->status) && WEXITSTATUS(e->status) == 0) || !fensterverwaltung_->laeuft();
                },
                60s, 50ms) &&
            fensterverwaltung_->laeuft();
    }
    if (!wmBereit) {
        // The X server's state and log are included, because a window manager also ends when its
        // display does.
        fehler_ = "openbox meldet sich nicht" + befund(*fensterverwaltung_, wmLog) + "; Xvfb" + befund(*x_, xLog);
        return;
    }
    if (!mitBeobachter) {
        return;
    }
    beobachter_ = std::make_unique<Statusbeobachter>(bus_);
    // Asked directly after construction, so the watcher's registration has to be complete when its
    // constructor returns.
    if (!beobachter_->bereit()) {
        fehler_ = "der Statusbeobachter hat den Namen org.kde.StatusNotifierWatcher nicht";
    }
}

Sitzung::~Sitzung() {
    // Takes the session down in the reverse order of its start: the watcher while its bus still
    // runs, the window manager while its display does, and the variables before the services they
    // point to. After an incomplete setup the members that were never filled are null, and
    // resetting them does nothing.
    beobachter_.reset();
    fensterverwaltung_.reset();
    busVariable_.reset();
    anzeigeVariable_.reset();
    busDienst_.reset();
    x_.reset();
}

std::string Sitzung::befund(const Dienst& dienst, const std::string& protokoll) const {
    return std::string(dienst.laeuft() ? " (läuft)" : " (beendet)") + ": " + dateiLesen(protokoll).value_or("");
}

std::vector<std::string> Sitzung::statusmenue(const Statuseintrag& eintrag) {
    std::vector<std::string> titel;
    auto zeilen = statuszeilen(bus_, eintrag);
    for (const auto& [id, text] : zeilen) {
        // Leaves out the entry -1 with the menu's path and the menu's root, whose id is 0.
        if (id > 0) {
            titel.push_back(text);
        }
    }
    return titel;
}

// Reads the menu again instead of relying on an earlier statusmenue(), so the id belongs to the
// current layout. When several rows carry the same label, the first one is clicked. True means
// that the program answered the event, not that its effect is already visible.
bool Sitzung::statusmenueKlicken(const Statuseintrag& eintrag, const std::string& zeile) {
    auto zeilen = statuszeilen(bus_, eintrag);
    if (zeilen.empty()) {
        return false;
    }
    // statuszeilen() puts the path first whenever its result is not empty.
    const std::string menuepfad = zeilen.front().second;
    for (const auto& [id, text] : zeilen) {
        if (id <= 0 || text != zeile) {
            continue;
        }
        GDBusConnection* bus = verbinden(bus_);
        if (bus == nullptr) {
            return false;
        }
        GVariant* antwort = rufen(bus, eintrag.busname, menuepfad, "com.canonical.dbusmenu", "Event",
                                  g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr);
        g_object_unref(bus);
        if (antwort == nullptr) {
            return false;
        }
        g_variant_unref(antwort);
        return true;
    }
    return false;
}

bool Sitzung::menueleisteKlicken(const std::string& anwendung, const std::string& menue, const std::string& zeile) {
    std::string pfad = "/" + anwendung;
    for (char& z : pfad) {
        // Turns the application id into its object path: "de.wettkampfhaus.WettkampfHaus" becomes
        // "/de/wettkampfhaus/WettkampfHaus".
        z = z == '.' ? '/' : z;
    }
    GDBusConnection* bus = verbinden(bus_);
    if (bus == nullptr) {
        return false;
    }
    Menuegruppen gruppen;
    std::set<guint32> gelesen;
    gruppenLesen(bus, anwendung, pfad + "/menus/menubar", 0, gruppen, gelesen);
    // The menu bar's own items carry the menus' titles and link their rows.
    GVariant* gefunden = nullptr;
    // Group 0, menu 0 is the menu bar itself. If it could not be read, the lookup creates an empty
    // entry and the loop has nothing to do.
    for (GVariant* eintrag : gruppen[{0, 0}]) {
        const char* titel = nullptr;
        guint32 g = 0;
        guint32 m = 0;
        if (g_variant_lookup(eintrag, "label", "&s", &titel) && menue == ohneZugriffstaste(titel) &&
            g_variant_lookup(eintrag, ":submenu", "(uu)", &g, &m)) {
            gefunden = zeileSuchen(gruppen, {g, m}, zeile);
        }
    }
    bool gelungen = false;
    // Points into the item that `gruppen` holds, so the items may be released only after the
    // activation.
    const char* aktion = nullptr;
    // Actions of the application are exported without their "app." prefix; a row's target goes with the
    // activation as its parameter.
    if (gefunden != nullptr && g_variant_lookup(gefunden, "action", "&s", &aktion) &&
        std::string_view(aktion).rfind("app.", 0) == 0) {
        GVariantBuilder parameter;
        g_variant_builder_init(&parameter, G_VARIANT_TYPE("av"));
        // The array holds one value for a row with a target and stays empty for a row without one.
        if (GVariant* ziel = g_variant_lookup_value(gefunden, "target", nullptr)) {
            g_variant_builder_add(&parameter, "v", ziel);
            g_variant_unref(ziel);
        }
        GVariantBuilder plattformdaten;
        g_variant_builder_init(&plattformdaten, G_VARIANT_TYPE("a{sv}"));
        // The name is sent without its first four characters: "app.share" is activated as "share".
        // A row whose action has another prefix, such as "win.", never gets here, and the result
        // stays false.
        GVariant* antwort = rufen(
            bus, anwendung, pfad, "org.gtk.Actions", "Activate",
            g_variant_new("(sava{sv})", std::string(aktion).substr(4).c_str(), &parameter, &plattformdaten), nullptr);
        if (antwort != nullptr) {
            g_variant_unref(antwort);
            gelungen = true;
        }
    }
    // Gives back the item references that gruppenLesen() stored, whether or not a row was found.
    for (auto& [wo, eintraege] : gruppen) {
        for (GVariant* e : eintraege) {
            g_variant_unref(e);
        }
    }
    g_object_unref(bus);
    return gelungen;
}

// Picks out the lines that report a GLib critical or a sanitizer finding, in their original order.
// An empty result means that no line contained one of the markers.
std::string fehlerAusgaben(const std::string& ausgabe) {
    static const char* zeichen[] = {"-CRITICAL **", "ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer"};
    std::string funde;
    std::istringstream zeilen(ausgabe);
    for (std::string zeile; std::getline(zeilen, zeile);) {
        for (const char* z : zeichen) {
            if (zeile.find(z) != std::string::npos) {
                funde += zeile + "\n";
                // One match is enough; a line with two markers would otherwise be listed twice.
                break;
            }
        }
    }
    return funde;
}

}  // namespace wh::test
