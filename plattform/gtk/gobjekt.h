// Owners for the C resources of GLib and GTK, and the guard that keeps exceptions out of GLib callbacks.
#pragma once

#include <glib-object.h>

#include <exception>
#include <memory>
#include <type_traits>

namespace wh::plattform::gtk {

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

// GVariants are no GObjects: they have an owner of their own.
struct VarianteFreigabe {
    void operator()(GVariant* wert) const { g_variant_unref(wert); }
};
using Variante = std::unique_ptr<GVariant, VarianteFreigabe>;

struct TextFreigabe {
    void operator()(gchar* text) const { g_free(text); }
};
using Text = std::unique_ptr<gchar, TextFreigabe>;

struct FehlerFreigabe {
    void operator()(GError* fehler) const {
        if (fehler != nullptr) {
            g_error_free(fehler);
        }
    }
};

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
    ~Fehler() { FehlerFreigabe{}(fehler_); }

private:
    GError* fehler_ = nullptr;
};

void ausnahmeMelden(const char* wo) noexcept;

// Runs `arbeit` and answers its result; an exception is reported and `ersatz` answered instead, because an
// exception must never unwind through the C frames of GLib. The report is a critical: the exception is a fault, and
// a run with G_DEBUG=fatal-criticals stops at it.
template <typename R, typename F>
R geschuetzt(const char* wo, R ersatz, F&& arbeit) noexcept {
    try {
        return arbeit();
    } catch (...) {
        ausnahmeMelden(wo);
        return ersatz;
    }
}

template <typename F>
void geschuetzt(const char* wo, F&& arbeit) noexcept {
    try {
        arbeit();
    } catch (...) {
        ausnahmeMelden(wo);
    }
}

}  // namespace wh::plattform::gtk
