/*
 * Asks firewalld over the system D-Bus whether the LAN's zones let a port range in, and adds the
 * missing release. A check and a release both start in lanVerbinden, which opens a private
 * connection and finds the zones by way of the network interfaces; the check then reads the
 * settings of each zone, while the release changes the runtime and then the permanent
 * configuration. Failed queries travel upward as empty values and end as a refusal, so a firewall
 * that cannot be asked is not reported as open.
 */
#include "firewall/linux/firewalld.h"

#include <gio/gio.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glibbesitz/besitz.h"

namespace wh::Firewall::Linux {

namespace {

// The bus name is also the name of the main object's interface, which is why it is passed as the
// interface too, for example with getDefaultZone.
constexpr const char* name = "org.fedoraproject.FirewallD1";
constexpr const char* pfad = "/org/fedoraproject/FirewallD1";
constexpr const char* zonen = "org.fedoraproject.FirewallD1.zone";
constexpr const char* konfigPfad = "/org/fedoraproject/FirewallD1/config";
constexpr const char* konfig = "org.fedoraproject.FirewallD1.config";
constexpr const char* konfigZone = "org.fedoraproject.FirewallD1.config.zone";

using glib::Fehler;
using Verbindung = glib::Objekt<GDBusConnection>;
using Wert = glib::Variante;

// A connection of its own for each question: the shared system bus connection would end the process when the bus
// goes away, and every answer is asked afresh anyway.
Verbindung verbinden() {
    const glib::Text adresse(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr));
    if (!adresse) {
        return nullptr;
    }
    // The message bus flag makes GDBus send the initial Hello. Without it the bus assigns no
    // unique name and does not route the calls that follow.
    return Verbindung(g_dbus_connection_new_for_address_sync(
        adresse.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

// One question; nothing on any error.
Wert rufen(GDBusConnection* verbindung, const char* objekt, const char* schnittstelle, const char* methode,
           GVariant* argumente, const char* antwortTyp) {
    // GDBus checks the reply against the expected type and turns a mismatch into an error, so
    // callers can unpack a non-null result with a fixed format. A floating argument tuple is
    // consumed by the call and needs no release. The flag keeps a mere question from starting
    // firewalld.
    return Wert(g_dbus_connection_call_sync(verbindung, name, objekt, schnittstelle, methode, argumente,
                                            G_VARIANT_TYPE(antwortTyp), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
                                            nullptr));
}

std::optional<std::string> text(GDBusConnection* verbindung, const char* schnittstelle, const char* methode,
                                GVariant* argumente) {
    const Wert antwort = rufen(verbindung, pfad, schnittstelle, methode, argumente, "(s)");
    if (!antwort) {
        return std::nullopt;
    }
    const gchar* wert = nullptr;
    // The "&" borrows the string from the reply, so it is copied before the reply is released.
    g_variant_get(antwort.get(), "(&s)", &wert);
    return std::string(wert);
}

// The entries of a settings dictionary (a{sv}) that matter here.
std::vector<std::string> texte(GVariant* einstellungen, const char* schluessel) {
    std::vector<std::string> liste;
    // A missing key and a value of another type both give null here, and so an empty list.
    const Wert wert(g_variant_lookup_value(einstellungen, schluessel, G_VARIANT_TYPE("as")));
    if (wert) {
        gsize anzahl = 0;
        // The array is the caller's, its strings stay the value's.
        const glib::Block<const gchar*> eintraege(g_variant_get_strv(wert.get(), &anzahl));
        for (gsize i = 0; i < anzahl; ++i) {
            liste.emplace_back(eintraege.get()[i]);
        }
    }
    return liste;
}

std::vector<std::pair<std::string, std::string>> portListe(GVariant* einstellungen) {
    std::vector<std::pair<std::string, std::string>> liste;
    const Wert wert(g_variant_lookup_value(einstellungen, "ports", G_VARIANT_TYPE("a(ss)")));
    if (wert) {
        GVariantIter iter;
        g_variant_iter_init(&iter, wert.get());
        const gchar* port = nullptr;
        const gchar* protokoll = nullptr;
        // The iterator and both pointers refer to memory of the value, which must outlive the
        // loop; the list keeps copies.
        while (g_variant_iter_next(&iter, "(&s&s)", &port, &protokoll)) {
            liste.emplace_back(port, protokoll);
        }
    }
    return liste;
}

Wert einstellungen(GDBusConnection* verbindung, const char* schnittstelle, const char* methode,
                   const std::string& von) {
    Wert antwort = rufen(verbindung, pfad, schnittstelle, methode, g_variant_new("(s)", von.c_str()), "(a{sv})");
    if (!antwort) {
        return nullptr;
    }
    // The reply is a tuple with the dictionary as its only child. The child holds a reference of
    // its own and stays valid after the reply is gone.
    return Wert(g_variant_get_child_value(antwort.get(), 0));
}

// The TCP ranges a service's definition opens; nothing when firewalld does not know it.
std::optional<std::vector<Bereich>> dienstBereiche(GDBusConnection* verbindung, const std::string& dienst) {
    const Wert werte = einstellungen(verbindung, name, "getServiceSettings2", dienst);
    if (!werte) {
        return std::nullopt;
    }
    return tcpBereiche(portListe(werte.get()));
}

// The interfaces that carry an IPv4 address other than loopback: where the LAN's connections come in.
std::vector<std::string> lanSchnittstellen() {
    std::vector<std::string> namen;
    ifaddrs* liste = nullptr;
    // On failure the list is empty, as on a machine without such an interface; lanZonen then goes
    // on with the default zone alone.
    if (getifaddrs(&liste) != 0) {
        return namen;
    }
    for (const ifaddrs* a = liste; a != nullptr; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) != 0 ||
            (a->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        // getifaddrs returns one entry per address: an interface with two IPv4 addresses appears
        // twice but needs only one zone query.
        if (std::find(namen.begin(), namen.end(), a->ifa_name) == namen.end()) {
            namen.emplace_back(a->ifa_name);
        }
    }
    freeifaddrs(liste);
    return namen;
}

std::optional<std::vector<std::string>> lanZonen(GDBusConnection* verbindung) {
    const auto standard = text(verbindung, name, "getDefaultZone", nullptr);
    if (!standard) {
        return std::nullopt;
    }
    std::vector<std::string> zonenDerSchnittstellen;
    for (const std::string& schnittstelle : lanSchnittstellen()) {
        const auto zone = text(verbindung, zonen, "getZoneOfInterface", g_variant_new("(s)", schnittstelle.c_str()));
        if (!zone) {
            // One unanswered interface voids the whole result. Skipping it could leave its zone
            // unchecked and let a check succeed on the remaining ones.
            return std::nullopt;
        }
        zonenDerSchnittstellen.push_back(*zone);
    }
    return zonenFuer(zonenDerSchnittstellen, *standard);
}

// A connection and the zones that the LAN's connections come in by, as a question and a release both begin;
// nothing when either is not to be had.
struct Lanzugang {
    // Callers work with the raw pointer from this member, so the struct has to live as long as
    // they make calls.
    Verbindung verbindung;
    std::vector<std::string> zonenImLan;
};

std::optional<Lanzugang> lanVerbinden() {
    Verbindung verbindung = verbinden();
    if (!verbindung) {
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> betroffen = lanZonen(verbindung.get());
    if (!betroffen) {
        return std::nullopt;
    }
    return Lanzugang{std::move(verbindung), std::move(*betroffen)};
}

// One change, which may wait for the authentication dialog: no time limit. firewalld reports an entry that is
// there already as an error ALREADY_ENABLED, which is what the change wanted.
bool aendern(GDBusConnection* verbindung, const char* objekt, const char* schnittstelle, const char* methode,
             GVariant* argumente) {
    Fehler fehler;
    // No reply type is demanded, unlike in rufen, because only success or failure matters here.
    // The interactive flag permits the service to have the user asked for authorisation; without
    // it a change that needs a password would simply be refused.
    const Wert antwort(
        g_dbus_connection_call_sync(verbindung, name, objekt, schnittstelle, methode, argumente, nullptr,
                                    static_cast<GDBusCallFlags>(G_DBUS_CALL_FLAGS_NO_AUTO_START |
                                                                G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION),
                                    INT_MAX, nullptr, fehler.zeiger()));
    // Counting the existing entry as success makes a release repeatable: if an earlier attempt got
    // only as far as the runtime entry, the next one passes that step and still reaches the
    // permanent one.
    return antwort || (fehler && std::string(fehler.text()).find("ALREADY_ENABLED") != std::string::npos);
}

// The runtime configuration first: its authorisation (FirewallD1.all) implies the permanent one's
// (FirewallD1.config), so the user is asked once.
bool zoneFreigeben(GDBusConnection* verbindung, const std::string& zone, Schritt schritt, const Bereich& bereich) {
    const std::string ports = firewalldPorts(bereich);
    const bool dienst = schritt == Schritt::Dienst;
    const char* methode = dienst ? "addService" : "addPort";
    // The final 0 is firewalld's timeout, meaning that the entry does not expire. Stopping on
    // failure here also means that a declined authorisation is not followed by a second request
    // for the permanent change.
    if (!aendern(verbindung, pfad, zonen, methode,
                 dienst ? g_variant_new("(ssi)", zone.c_str(), dienstName, 0)
                        : g_variant_new("(sssi)", zone.c_str(), ports.c_str(), "tcp", 0))) {
        return false;
    }
    // The permanent configuration has an object for each zone, whose path must be looked up first.
    // This is why the later call names neither zone nor timeout. A failure from here on leaves the
    // runtime entry in place.
    const Wert objekt =
        rufen(verbindung, konfigPfad, konfig, "getZoneByName", g_variant_new("(s)", zone.c_str()), "(o)");
    if (!objekt) {
        return false;
    }
    const gchar* zonenPfad = nullptr;
    // The path is borrowed from the reply, which therefore has to stay alive until the change
    // below has returned.
    g_variant_get(objekt.get(), "(&o)", &zonenPfad);
    return aendern(verbindung, zonenPfad, konfigZone, methode,
                   dienst ? g_variant_new("(s)", dienstName) : g_variant_new("(ss)", ports.c_str(), "tcp"));
}

}  // namespace

// The question goes to the bus itself, not to firewalld, so it is answered even when firewalld is
// not running. No bus connection counts as absent, whereas a bus that does not answer is reported
// as an error.
Firewalld firewalldDa() {
    const Verbindung verbindung = verbinden();
    if (!verbindung) {
        return Firewalld::Fehlt;
    }
    const Wert antwort(g_dbus_connection_call_sync(
        verbindung.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    if (!antwort) {
        return Firewalld::Fehler;
    }
    // GLib writes a gboolean, which is the size of an int; a C++ bool would be too small for it.
    gboolean hatBesitzer = FALSE;
    g_variant_get(antwort.get(), "(b)", &hatBesitzer);
    return hatBesitzer ? Firewalld::Laeuft : Firewalld::Fehlt;
}

bool firewalldErlaubt(const Bereich& bereich) {
    const std::optional<Lanzugang> zugang = lanVerbinden();
    if (!zugang) {
        return false;
    }
    GDBusConnection* verbindung = zugang->verbindung.get();
    // Connections may arrive through any of these zones, so the first one that does not admit the
    // range, or cannot be read, decides the answer.
    for (const std::string& zonenName : zugang->zonenImLan) {
        const Wert werte = einstellungen(verbindung, zonen, "getZoneSettings2", zonenName);
        if (!werte) {
            return false;
        }
        Zone zone;
        const Wert target(g_variant_lookup_value(werte.get(), "target", G_VARIANT_TYPE_STRING));
        zone.target = target ? g_variant_get_string(target.get(), nullptr) : "";
        zone.dienste = texte(werte.get(), "services");
        zone.ports = portListe(werte.get());
        std::map<std::string, std::vector<Bereich>> dienstPorts;
        for (const std::string& dienst : zone.dienste) {
            // A service whose definition cannot be read is entered with no ports, so it adds
            // nothing to what the zone opens.
            dienstPorts[dienst] = dienstBereiche(verbindung, dienst).value_or(std::vector<Bereich>{});
        }
        if (!zoneLaesstZu(zone, dienstPorts, bereich)) {
            return false;
        }
    }
    return true;
}

// An absent result covers both a missing connection and an unknown service; an empty list means
// that the service is known but yields no TCP range.
std::optional<std::vector<Bereich>> firewalldDienst() {
    const Verbindung verbindung = verbinden();
    if (!verbindung) {
        return std::nullopt;
    }
    return dienstBereiche(verbindung.get(), dienstName);
}

bool firewalldFreigeben(const Bereich& bereich) {
    const std::optional<Lanzugang> zugang = lanVerbinden();
    if (!zugang) {
        return false;
    }
    GDBusConnection* verbindung = zugang->verbindung.get();
    // The step depends on the service definition and the range, not on the zone, so it is chosen
    // once and applied to all zones alike.
    const Schritt schritt = firewalldSchritt(dienstBereiche(verbindung, dienstName), bereich);
    // all_of stops at the first zone that fails, so a declined request is not repeated for the
    // remaining zones. Zones handled before it keep their entries.
    return std::all_of(zugang->zonenImLan.begin(), zugang->zonenImLan.end(),
                       [&](const std::string& zone) { return zoneFreigeben(verbindung, zone, schritt, bereich); });
}

}  // namespace wh::Firewall::Linux
