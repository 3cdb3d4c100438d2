// The navigation, response and pop-up decisions under any URL text and any header.
//
// Each call gives exactly one valid decision. Handing a URL to the system always comes with cancelling the
// navigation or making no window, and without handing over nothing is cancelled and a window is always made.
// Whether the URL was handed to the system depends on the URL alone, never on the download flag, and the two
// decisions agree on foreign web addresses. URLs built to name a local host never leave the shell, URLs built to
// name a foreign web host always do, whatever follows them. A URL text typed or pasted is read within its own
// length: a valid one has only ASCII characters of a URL and a percent sign only before two hex digits, stays valid
// with a complete escape after it and becomes invalid with a cut one.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "browser/entscheidungen.h"
#include "fuzz/pruefen.h"

namespace {

using wh::fuzz::pruefen;
using wh::plattform::Antwortentscheidung;
using wh::plattform::Navigationsentscheidung;

bool gueltig(Navigationsentscheidung e) {
    return e == Navigationsentscheidung::Abbrechen || e == Navigationsentscheidung::Erlauben ||
           e == Navigationsentscheidung::Herunterladen;
}

std::string klein(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char z) { return static_cast<char>(std::tolower(z)); });
    return text;
}

// The text in a buffer of its exact length, so that the sanitizer stops any read beyond its end.
bool gueltigeUrlGenau(const std::string& text) {
    const std::unique_ptr<char[]> genau = std::make_unique<char[]>(text.size());
    std::memcpy(genau.get(), text.data(), text.size());
    return wh::gueltigeUrl(std::string_view(genau.get(), text.size()));
}

void pruefeGueltigeUrl(const std::string& text) {
    const bool gueltig = gueltigeUrlGenau(text);
    if (!gueltig) {
        pruefen(!gueltigeUrlGenau(text + "%41"), "nothing after it makes an invalid text valid", text);
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto z = static_cast<unsigned char>(text[i]);
        pruefen(z > ' ' && z < 0x7f && z != '"' && z != '<' && z != '>' && z != '\\',
                "a valid URL has only visible ASCII characters of a URL", text);
        if (z == '%') {
            pruefen(i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                        std::isxdigit(static_cast<unsigned char>(text[i + 2])),
                    "a percent sign in a valid URL is followed by two hex digits", text);
        }
    }
    pruefen(gueltigeUrlGenau(text + "%41"), "a complete escape keeps a valid URL valid", text);
    pruefen(!gueltigeUrlGenau(text + "%4"), "an escape cut short by the end is invalid", text);
    pruefen(!gueltigeUrlGenau(text + "%"), "a percent sign at the end is invalid", text);
}

void pruefeUrl(const std::optional<std::string>& url) {
    const auto ohne = wh::navigationEntscheiden(url, false);
    const auto mit = wh::navigationEntscheiden(url, true);
    const std::string text = url.value_or("");
    for (const auto& urteil : {ohne, mit}) {
        pruefen(gueltig(urteil.entscheidung), "a navigation gets a valid decision", text);
        pruefen(urteil.anSystem == (urteil.entscheidung == Navigationsentscheidung::Abbrechen),
                "handing to the system and cancelling go together", text);
    }
    pruefen(ohne.anSystem == mit.anSystem, "the download flag does not decide about handing over", text);
    if (!ohne.anSystem) {
        pruefen(ohne.entscheidung == Navigationsentscheidung::Erlauben, "without the flag a page loads", text);
        pruefen(mit.entscheidung == Navigationsentscheidung::Herunterladen, "with the flag it downloads", text);
    }

    const auto popup = wh::popupEntscheiden(url);
    pruefen(popup.fensterMachen != popup.anSystem, "a pop-up makes a window or goes to the system", text);

    if (url) {
        pruefeGueltigeUrl(*url);
        const wh::UrlTeile teile = wh::urlZerlegen(*url);
        pruefen(url->compare(0, teile.schema.size(), teile.schema) == 0 &&
                    (teile.schema.empty() || (*url)[teile.schema.size()] == ':'),
                "the scheme is the text before the first colon", text, teile.schema);
        if (teile.host) {
            pruefen(url->find(*teile.host) != std::string::npos, "the host is part of the URL", text, *teile.host);
        }
        const bool web = teile.schema == "http" || teile.schema == "https";
        const bool extern_ = teile.schema == "mailto" || teile.schema == "tel";
        if (web) {
            pruefen(ohne.anSystem == popup.anSystem, "web addresses: a foreign host goes to the system both ways",
                    text);
        }
        if (extern_) {
            pruefen(ohne.anSystem, "mail and telephone addresses always go to the system", text);
        }
        if (popup.anSystem) {
            pruefen(teile.host && !teile.host->empty(), "only a URL with a host goes to the system as a pop-up", text);
        }
        if (!web && !extern_) {
            pruefen(!ohne.anSystem, "other schemes load inside the window", text);
        }
    } else {
        pruefen(!ohne.anSystem && popup.fensterMachen, "a request without URL stays in the shell");
    }
}

// A local address with any port and anything after the authority.
void pruefeLokal(FuzzedDataProvider& eingabe) {
    const char* schemata[] = {"http", "https", "ftp", "ws", "file"};
    const char* hosts[] = {"127.0.0.1", "localhost"};
    const char* trenner[] = {"/", "?", "#"};
    std::string url = std::string(schemata[eingabe.ConsumeIntegralInRange<int>(0, 4)]) + "://" +
                      hosts[eingabe.ConsumeIntegralInRange<int>(0, 1)];
    if (eingabe.ConsumeBool()) {
        url += ":" + std::to_string(eingabe.ConsumeIntegral<std::uint16_t>());
    }
    url += trenner[eingabe.ConsumeIntegralInRange<int>(0, 2)];
    url += eingabe.ConsumeRandomLengthString(200);
    pruefen(!wh::navigationEntscheiden(url, false).anSystem, "a local address stays in the window", url);
    pruefen(wh::popupEntscheiden(url).fensterMachen, "a local address opens a pop-up window", url);
}

// A foreign web address: a host of letters, digits, dots and hyphens that is not one of the local names.
void pruefeFremd(FuzzedDataProvider& eingabe) {
    std::string host;
    for (char z : eingabe.ConsumeRandomLengthString(40)) {
        if (std::isalnum(static_cast<unsigned char>(z)) || z == '.' || z == '-') {
            host += z;
        }
    }
    if (host.empty() || host == "127.0.0.1" || host == "localhost") {
        host = "example.invalid";
    }
    const std::string url = std::string(eingabe.ConsumeBool() ? "https" : "http") + "://" + host + "/" +
                            eingabe.ConsumeRandomLengthString(200);
    const auto urteil = wh::navigationEntscheiden(url, eingabe.ConsumeBool());
    pruefen(urteil.anSystem && urteil.entscheidung == Navigationsentscheidung::Abbrechen,
            "a foreign web address goes to the system", url);
    const auto popup = wh::popupEntscheiden(url);
    pruefen(popup.anSystem && !popup.fensterMachen, "a foreign pop-up gives no window", url);
}

void pruefeAntwort(FuzzedDataProvider& eingabe) {
    wh::plattform::Antwort antwort;
    antwort.http = eingabe.ConsumeBool();
    antwort.zeigbar = eingabe.ConsumeBool();
    if (eingabe.ConsumeBool()) {
        antwort.contentDisposition = eingabe.ConsumeRandomLengthString(200);
    }
    const Antwortentscheidung e = wh::antwortEntscheiden(antwort);
    const std::string kopf = antwort.contentDisposition.value_or("");
    pruefen(e == Antwortentscheidung::Erlauben || e == Antwortentscheidung::Herunterladen,
            "a response gets a valid decision", kopf);
    if (!antwort.zeigbar) {
        pruefen(e == Antwortentscheidung::Herunterladen, "what cannot be shown is downloaded", kopf);
    }
    const bool anhang = antwort.http && klein(kopf).find("attachment") != std::string::npos;
    if (anhang) {
        pruefen(e == Antwortentscheidung::Herunterladen, "an attachment is downloaded", kopf);
    }
    if (antwort.zeigbar && !anhang) {
        pruefen(e == Antwortentscheidung::Erlauben, "what can be shown and is no attachment is shown", kopf);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    FuzzedDataProvider eingabe(daten, groesse);
    switch (eingabe.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            pruefeLokal(eingabe);
            break;
        case 1:
            pruefeFremd(eingabe);
            break;
        case 2:
            pruefeAntwort(eingabe);
            break;
        default:
            pruefeUrl(eingabe.ConsumeBool() ? std::nullopt
                                            : std::optional<std::string>(eingabe.ConsumeRemainingBytesAsString()));
            break;
    }
    return 0;
}
