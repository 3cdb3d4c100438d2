/*
 * Puts one object on a session bus and lets a test see what clients ask of it. The constructor
 * fills a shared state and starts the bus thread, which registers the object, requests the name
 * and then serves calls from its loop. Each method call is recorded under a mutex, wakes waiting
 * tests and is then answered by the test's function. The test's thread reads the same record
 * through the query methods, while signals go out directly on the service's connection.
 */
#include "helfer/sitzungsdienst.h"

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "helfer/sitzungsfaden.h"

namespace wh::test {

struct Busdienst::Zustand {
    mutable std::mutex sperre;
    mutable std::condition_variable geaendert;
    bool besitztNamen = false;
    std::vector<Aufruf> aufrufe;
    Antwort antwort;
    std::string name;
    std::string pfad;
    std::string xml;
    // Last: it ends, and with it the calls into the fields above, before they do.
    std::optional<Busfaden> faden;

    // Runs on the service's thread. The call is recorded before it is answered, so a client that
    // has its reply can rely on the record; a waiting test may wake before that reply is sent.
    static void beiAufruf(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methode,
                          GVariant* parameter, GDBusMethodInvocation* aufruf, gpointer selbst) {
        auto* z = static_cast<Zustand*>(selbst);
        // Without type annotations: a string "a" and a uint32 5 are recorded as ('a', 5).
        gchar* text = g_variant_print(parameter, FALSE);
        {
            std::lock_guard<std::mutex> halten(z->sperre);
            z->aufrufe.push_back({methode, text});
        }
        g_free(text);
        z->geaendert.notify_all();
        // Outside the lock, so the test's function may itself call aufrufe() without a deadlock.
        g_dbus_method_invocation_return_value(aufruf, z->antwort(methode, parameter));
    }

    // On the service's thread, with its connection open.
    void anmelden(GDBusConnection* bus) {
        bool besitzt = false;
        GDBusNodeInfo* knoten = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
        if (bus != nullptr && knoten != nullptr) {
            static const GDBusInterfaceVTable tabelle = {beiAufruf, nullptr, nullptr, {}};
            // The objects are registered before the name is requested, so whoever sees the name
            // appear finds them there.
            for (GDBusInterfaceInfo** s = knoten->interfaces; *s != nullptr; ++s) {
                g_dbus_connection_register_object(bus, pfad.c_str(), *s, &tabelle, this, nullptr, nullptr);
            }
            // DO_NOT_QUEUE; 1 answers "primary owner".
            GVariant* ergebnis = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 20000, nullptr,
                nullptr);
            if (ergebnis != nullptr) {
                guint32 antwortcode = 0;
                g_variant_get(ergebnis, "(u)", &antwortcode);
                besitzt = antwortcode == 1;
                g_variant_unref(ergebnis);
            }
        }
        if (knoten != nullptr) {
            g_dbus_node_info_unref(knoten);
        }
        std::lock_guard<std::mutex> halten(sperre);
        besitztNamen = besitzt;
    }
};

Busdienst::Busdienst(const std::string& busAdresse, const std::string& name, const std::string& pfad,
                     const std::string& xml, Antwort antwort)
    : zustand_(std::make_shared<Zustand>()) {
    Zustand& z = *zustand_;
    z.antwort = std::move(antwort);
    z.name = name;
    z.pfad = pfad;
    z.xml = xml;
    // Last, since the thread reads the other fields without the lock as soon as it starts.
    z.faden.emplace(busAdresse, [&z](GDBusConnection* bus) { z.anmelden(bus); });
}

// Must not run on the service's thread, for instance from the answer function: ending the thread
// joins it.
Busdienst::~Busdienst() = default;

bool Busdienst::bereit() const {
    std::lock_guard<std::mutex> halten(zustand_->sperre);
    return zustand_->besitztNamen;
}

std::vector<Busdienst::Aufruf> Busdienst::aufrufe() const {
    std::lock_guard<std::mutex> halten(zustand_->sperre);
    return zustand_->aufrufe;
}

// Calls already recorded count too. With Notify at 2 and 3, `bekannt` 2 answers 2 at once; passing
// 3 next finds the later one. After `grenze` without a match the answer is nullopt.
std::optional<std::size_t> Busdienst::aufrufAbwarten(const std::string& methode, std::size_t bekannt,
                                                     std::chrono::milliseconds grenze) const {
    std::unique_lock<std::mutex> halten(zustand_->sperre);
    std::optional<std::size_t> gefunden;
    zustand_->geaendert.wait_for(halten, grenze, [&] {
        for (std::size_t i = bekannt; i < zustand_->aufrufe.size(); ++i) {
            if (zustand_->aufrufe[i].methode == methode) {
                gefunden = i;
                return true;
            }
        }
        return false;
    });
    return gefunden;
}

void Busdienst::signal(const std::string& schnittstelle, const std::string& name, GVariant* parameter) {
    if (GDBusConnection* bus = zustand_->faden->bus(); bus != nullptr) {
        g_dbus_connection_emit_signal(bus, nullptr, zustand_->pfad.c_str(), schnittstelle.c_str(), name.c_str(),
                                      parameter, nullptr);
    } else if (parameter != nullptr) {
        // Emitting would have consumed the floating parameter; without a connection it is sunk and
        // released here.
        g_variant_unref(g_variant_ref_sink(parameter));
    }
}

}  // namespace wh::test
