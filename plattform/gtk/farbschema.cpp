// The desktop's choice between a dark and a light look, which the windows and their pages follow: the chrome
// through GTK's dark variant of its theme, the pages through prefers-color-scheme, which WebKitGTK takes from the
// same setting. The choice comes from the Settings portal (org.freedesktop.appearance color-scheme), which every
// desktop with portals answers; where none answers, from GNOME's own setting. Both are followed while the program
// runs.
#include "plattform/gtk/farbschema.h"

#include <gtk/gtk.h>

#include <optional>

namespace wh::plattform::gtk {

namespace {

// The names are shared by the signal subscription and the method call, and the key name also by
// the GNOME fallback, so a change here reaches each of them.
constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPfad = "/org/freedesktop/portal/desktop";
constexpr const char* portalSchnittstelle = "org.freedesktop.portal.Settings";
constexpr const char* bereich = "org.freedesktop.appearance";
constexpr const char* schluessel = "color-scheme";
constexpr const char* gnomeSchema = "org.gnome.desktop.interface";

// The portal's value: 1 prefers dark, 0 (no preference) and 2 (prefers light) do not. Read answers it wrapped in
// a further variant.
std::optional<bool> portalwert(GVariant* wert) {
    // The extra reference lets the loop release each layer while the caller keeps its own value. A
    // Read reply holding <<uint32 1>> is unwrapped twice, a ReadOne reply once, and the value from
    // SettingChanged not at all, as g_variant_get has already opened it.
    Variante innen(g_variant_ref(wert));
    while (g_variant_is_of_type(innen.get(), G_VARIANT_TYPE_VARIANT)) {
        innen.reset(g_variant_get_variant(innen.get()));
    }
    // With another type there is no answer, and the callers then leave the present look as it is.
    if (!g_variant_is_of_type(innen.get(), G_VARIANT_TYPE_UINT32)) {
        return std::nullopt;
    }
    return g_variant_get_uint32(innen.get()) == 1;
}

void anwenden(bool dunkel) {
    // GTK has no default settings without a default screen.
    GtkSettings* einstellungen = gtk_settings_get_default();
    if (einstellungen != nullptr) {
        g_object_set(einstellungen, "gtk-application-prefer-dark-theme", dunkel ? TRUE : FALSE, nullptr);
    }
}

}  // namespace

GtkFarbschema::GtkFarbschema() {
    abbruch_ = uebernehmen(g_cancellable_new());
    bus_ = uebernehmen(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    // Without a session bus signal_ stays 0, so the destructor does not touch the empty bus_.
    if (!bus_) {
        gnomeFolgen();
        return;
    }
    // Subscribing before asking means that a change made while the question is under way is still
    // reported.
    signal_ = g_dbus_connection_signal_subscribe(bus_.get(), nullptr, portalSchnittstelle, "SettingChanged", portalPfad,
                                                 bereich, G_DBUS_SIGNAL_FLAGS_NONE, beiPortalsignal, this, nullptr);
    portalFragen("ReadOne");
}

GtkFarbschema::~GtkFarbschema() {
    // A pending call still completes after this, with G_IO_ERROR_CANCELLED, when this object no
    // longer exists.
    g_cancellable_cancel(abbruch_.get());
    if (signal_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_.get(), signal_);
    }
    if (gnome_) {
        g_signal_handlers_disconnect_by_data(gnome_.get(), this);
    }
}

// Asks without blocking; the reply arrives in the lambda. The Frage passed along belongs to that
// callback, and its einzeln is true only for "ReadOne", so the fallback to "Read" happens at most
// once.
void GtkFarbschema::portalFragen(const char* methode) {
    struct Frage {
        GtkFarbschema* schema;
        bool einzeln;
    };
    g_dbus_connection_call(
        bus_.get(), portalName, portalPfad, portalSchnittstelle, methode, g_variant_new("(ss)", bereich, schluessel),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, abbruch_.get(),
        [](GObject* quelle, GAsyncResult* ergebnis, gpointer daten) noexcept {
            std::unique_ptr<Frage> frage(static_cast<Frage*>(daten));
            geschuetzt("color-scheme", [&] {
                Fehler fehler;
                GVariant* antwort = g_dbus_connection_call_finish(G_DBUS_CONNECTION(quelle), ergebnis, fehler.zeiger());
                if (antwort == nullptr) {
                    // This test comes before any use of frage->schema, which dangles once the
                    // destructor has cancelled the call.
                    if (g_error_matches(fehler.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                        return;  // the platform is gone
                    }
                    // Portals before version 2 know only Read.
                    if (frage->einzeln && g_error_matches(fehler.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
                        frage->schema->portalFragen("Read");
                        return;
                    }
                    // Any other error, or an unknown "Read" too, ends here; the portal
                    // subscription stays in place.
                    frage->schema->gnomeFolgen();
                    return;
                }
                Variante halter(antwort);
                Variante wert(g_variant_get_child_value(antwort, 0));
                if (auto dunkel = portalwert(wert.get())) {
                    anwenden(*dunkel);
                }
            });
        },
        new Frage{this, g_strcmp0(methode, "ReadOne") == 0});
}

void GtkFarbschema::beiPortalsignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                    GVariant* parameter, gpointer) noexcept {
    geschuetzt("SettingChanged", [&] {
        const char* ort = nullptr;
        const char* name = nullptr;
        GVariant* wert = nullptr;
        // g_variant_get requires a matching type, so the signature is checked first.
        if (!g_variant_is_of_type(parameter, G_VARIANT_TYPE("(ssv)"))) {
            return;
        }
        // The two strings point into parameter and are not freed; the value is a new reference,
        // which halter releases.
        g_variant_get(parameter, "(&s&sv)", &ort, &name, &wert);
        Variante halter(wert);
        // The subscription filters by namespace only, so changes of other keys in it arrive here
        // as well.
        if (g_strcmp0(ort, bereich) == 0 && g_strcmp0(name, schluessel) == 0) {
            if (auto dunkel = portalwert(wert)) {
                anwenden(*dunkel);
            }
        }
    });
}

void GtkFarbschema::gnomeFolgen() {
    GSettingsSchemaSource* quelle = g_settings_schema_source_get_default();
    // g_settings_new aborts the program when a schema is not installed, hence the lookup
    // beforehand.
    GSettingsSchema* schema = quelle != nullptr ? g_settings_schema_source_lookup(quelle, gnomeSchema, TRUE) : nullptr;
    if (schema == nullptr) {
        return;
    }
    const bool vorhanden = g_settings_schema_has_key(schema, schluessel);
    g_settings_schema_unref(schema);
    // A missing key would abort on reading too; an existing gnome_ must not be connected a second
    // time.
    if (!vorhanden || gnome_) {
        return;
    }
    gnome_ = uebernehmen(g_settings_new(gnomeSchema));
    g_signal_connect(gnome_.get(), "changed::color-scheme", G_CALLBACK(beiGnome), this);
    // The signal reports changes only, so the current value is applied by a direct call.
    beiGnome(gnome_.get(), nullptr, this);
}

void GtkFarbschema::beiGnome(GSettings* einstellungen, gchar*, gpointer) noexcept {
    geschuetzt("color-scheme", [&] {
        Text wert(g_settings_get_string(einstellungen, schluessel));
        // Any value but "prefer-dark", such as "default", selects the light look.
        anwenden(g_strcmp0(wert.get(), "prefer-dark") == 0);
    });
}

}  // namespace wh::plattform::gtk
