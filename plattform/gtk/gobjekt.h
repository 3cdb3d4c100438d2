// The owners of GLib's resources under the backend's names, and the guard that keeps exceptions out of GLib
// callbacks.
#pragma once

#include <glib-object.h>

#include <exception>
#include <type_traits>

#include "glibbesitz/besitz.h"

namespace wh::plattform::gtk {

using glib::Fehler;
using glib::halten;
using glib::Objekt;
using glib::Text;
using glib::uebernehmen;
using glib::Variante;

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
