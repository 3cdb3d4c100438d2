#include "helfer/sitzungsfaden.h"

#include <future>
#include <utility>

namespace wh::test {

Busfaden::Busfaden(const std::string& busAdresse, std::function<void(GDBusConnection*)> anfang,
                   std::function<void(GDBusConnection*)> ende)
    : kontext_(g_main_context_new()), schleife_(g_main_loop_new(kontext_, FALSE)) {
    // The thread owns the promise and all it runs: the constructor may return while the thread still signals.
    std::promise<void> gestartet;
    std::future<void> start = gestartet.get_future();
    faden_ = std::thread([this, busAdresse, anfang = std::move(anfang), ende = std::move(ende),
                          gestartet = std::move(gestartet)]() mutable {
        g_main_context_push_thread_default(kontext_);
        GError* fehler = nullptr;
        bus_ = g_dbus_connection_new_for_address_sync(
            busAdresse.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &fehler);
        g_clear_error(&fehler);
        anfang(bus_);
        gestartet.set_value();
        g_main_loop_run(schleife_);
        if (ende) {
            ende(bus_);
        }
        if (bus_ != nullptr) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        g_main_context_pop_thread_default(kontext_);
    });
    start.wait();
}

Busfaden::~Busfaden() {
    // The loop may not run yet when the quit comes; an idle call on its context ends it in any case.
    aufrufen([this] { g_main_loop_quit(schleife_); });
    faden_.join();
    g_main_loop_unref(schleife_);
    g_main_context_unref(kontext_);
}

void Busfaden::aufrufen(std::function<void()> was) {
    g_main_context_invoke_full(
        kontext_, G_PRIORITY_DEFAULT,
        [](gpointer daten) -> gboolean {
            (*static_cast<std::function<void()>*>(daten))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(was)),
        [](gpointer daten) { delete static_cast<std::function<void()>*>(daten); });
}

}  // namespace wh::test
