#include "helfer/sitzungsdienst.h"

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace wh::test {

struct Busdienst::Zustand {
    mutable std::mutex sperre;
    mutable std::condition_variable geaendert;
    bool gestartet = false;
    bool besitztNamen = false;
    std::vector<Aufruf> aufrufe;
    Antwort antwort;
    std::string name;
    std::string pfad;
    std::string xml;
    // Set before `gestartet`, then only read.
    GDBusConnection* bus = nullptr;
    GMainContext* kontext = nullptr;
    GMainLoop* schleife = nullptr;
    std::thread faden;

    static void beiAufruf(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methode,
                          GVariant* parameter, GDBusMethodInvocation* aufruf, gpointer selbst) {
        auto* z = static_cast<Zustand*>(selbst);
        gchar* text = g_variant_print(parameter, FALSE);
        {
            std::lock_guard<std::mutex> halten(z->sperre);
            z->aufrufe.push_back({methode, text});
        }
        g_free(text);
        z->geaendert.notify_all();
        g_dbus_method_invocation_return_value(aufruf, z->antwort(methode, parameter));
    }

    void laufen(const std::string& adresse) {
        g_main_context_push_thread_default(kontext);
        GError* fehler = nullptr;
        bus = g_dbus_connection_new_for_address_sync(
            adresse.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &fehler);
        g_clear_error(&fehler);
        bool besitzt = false;
        GDBusNodeInfo* knoten = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
        if (bus != nullptr && knoten != nullptr) {
            static const GDBusInterfaceVTable tabelle = {beiAufruf, nullptr, nullptr, {}};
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
        {
            std::lock_guard<std::mutex> halten(sperre);
            besitztNamen = besitzt;
            gestartet = true;
        }
        geaendert.notify_all();
        g_main_loop_run(schleife);
        if (bus != nullptr) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_context_pop_thread_default(kontext);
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
    z.kontext = g_main_context_new();
    z.schleife = g_main_loop_new(z.kontext, FALSE);
    z.faden = std::thread([&z, busAdresse] { z.laufen(busAdresse); });
    std::unique_lock<std::mutex> halten(z.sperre);
    z.geaendert.wait(halten, [&] { return z.gestartet; });
}

Busdienst::~Busdienst() {
    Zustand& z = *zustand_;
    // The loop may not run yet when the quit comes; an idle call on its context ends it in any case.
    g_main_context_invoke(
        z.kontext,
        [](gpointer schleife) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(schleife));
            return G_SOURCE_REMOVE;
        },
        z.schleife);
    z.faden.join();
    g_main_loop_unref(z.schleife);
    g_main_context_unref(z.kontext);
}

bool Busdienst::bereit() const {
    std::lock_guard<std::mutex> halten(zustand_->sperre);
    return zustand_->besitztNamen;
}

std::vector<Busdienst::Aufruf> Busdienst::aufrufe() const {
    std::lock_guard<std::mutex> halten(zustand_->sperre);
    return zustand_->aufrufe;
}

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
    if (zustand_->bus != nullptr) {
        g_dbus_connection_emit_signal(zustand_->bus, nullptr, zustand_->pfad.c_str(), schnittstelle.c_str(),
                                      name.c_str(), parameter, nullptr);
    } else if (parameter != nullptr) {
        g_variant_unref(g_variant_ref_sink(parameter));
    }
}

}  // namespace wh::test
