// Owners for GLib's C resources: a GObject reference, a GVariant, a string and a GError. One copy for every folder
// that talks GLib (the Linux firewalls over GIO and the GTK backend); nothing of a GUI library is in here.
#pragma once

#include <glib-object.h>

#include <memory>

namespace wh::glib {

struct ObjektFreigabe {
    void operator()(gpointer objekt) const {
        if (objekt != nullptr) {
            g_object_unref(objekt);
        }
    }
};

// One reference to a GObject, given back when the owner ends.
template <typename T>
using Objekt = std::unique_ptr<T, ObjektFreigabe>;

// Takes over a reference that the caller already holds (the result of a *_new function of a non-widget).
template <typename T>
Objekt<T> uebernehmen(T* objekt) {
    return Objekt<T>(objekt);
}

// Takes a reference of its own; a floating reference (a fresh widget) is sunk into it.
template <typename T>
Objekt<T> halten(T* objekt) {
    return Objekt<T>(static_cast<T*>(g_object_ref_sink(objekt)));
}

// GVariants are no GObjects: they have an owner of their own, for a reference the caller holds (a call's answer,
// a looked-up value), never a floating one that a call is still to take.
struct VarianteFreigabe {
    void operator()(GVariant* wert) const { g_variant_unref(wert); }
};
using Variante = std::unique_ptr<GVariant, VarianteFreigabe>;

// A string or any other block that GLib allocated for the caller (g_strdup, g_variant_get_strv's array).
struct TextFreigabe {
    void operator()(gpointer text) const { g_free(text); }
};
using Text = std::unique_ptr<gchar, TextFreigabe>;
template <typename T>
using Block = std::unique_ptr<T, TextFreigabe>;

// A GError that the owner frees. Pass `zeiger()` where GLib wants a GError**.
class Fehler {
public:
    Fehler() = default;
    Fehler(const Fehler&) = delete;
    Fehler& operator=(const Fehler&) = delete;
    GError** zeiger() { return &fehler_; }
    explicit operator bool() const { return fehler_ != nullptr; }
    const char* text() const { return fehler_ != nullptr ? fehler_->message : ""; }
    const GError* get() const { return fehler_; }
    ~Fehler() { g_clear_error(&fehler_); }

private:
    GError* fehler_ = nullptr;
};

}  // namespace wh::glib
