/*
 * Connects the pure rules of regeln.h to the running machine. It probes firewalld and ufw, lets
 * waehlen pick one, and sends each question or release to that one. The callbacks of the Zugang
 * share a single piece of state, the range that a ufw release last confirmed: privilegiert writes
 * it and erlaubt reads it when the process is not root.
 */
#include "firewall/linux/linux.h"

#include <unistd.h>

#include <memory>
#include <optional>

#include "firewall/linux/firewalld.h"
#include "firewall/regeln.h"
#include "storage/datei.h"

namespace wh::Firewall::Linux {

namespace {

constexpr const char* ufwProgramm = "/usr/sbin/ufw";
constexpr const char* ufwKonfigurationsDatei = "/etc/ufw/ufw.conf";
constexpr const char* ufwProfilDatei = "/etc/ufw/applications.d/wettkampfhaus";

Ufw ufwDa() {
    if (::access(ufwProgramm, X_OK) != 0) {
        return Ufw::Fehlt;
    }
    // An installed ufw whose configuration cannot be read becomes Unlesbar, not Fehlt, so it is
    // still chosen and counts as filtering.
    return ufwKonfiguration(dateiLesen(ufwKonfigurationsDatei));
}

// What a release through ufw confirmed in this run, as ufw reported it with administrator rights.
struct UfwBestaetigt {
    std::optional<Bereich> bereich;
};

bool ufwErlaubt(const UfwBestaetigt& bestaetigt, const Bereich& bereich) {
    // ufw answers only root; anyone else gets an error text without a "Status:" line.
    if (::geteuid() == 0) {
        return ufwLaesstZu(ausfuehren(ufwProgramm, {"status", "verbose"}), bereich);
    }
    // Coverage is asked, not equality: after a confirmed 8765-8804, a query for 8770 alone is also
    // true. Before any release the empty optional ends the test.
    return bestaetigt.bereich && deckt({*bestaetigt.bereich}, bereich);
}

}  // namespace

std::string mitPkexec(const std::string& befehl) {
    // One shell runs the whole string, so the "&&" in ufwFreigabeBefehl chains release and status
    // under a single authentication.
    return ausfuehren("/usr/bin/pkexec", {"/bin/sh", "-c", befehl});
}

Zugang systemZugang(AlsAdministrator alsAdministrator) {
    // Held by shared_ptr because both lambdas outlive this function and must see the same object.
    auto bestaetigt = std::make_shared<UfwBestaetigt>();
    Zugang zugang;
    zugang.an = [] { return filtert(firewalldDa(), ufwDa()); };
    zugang.erlaubt = [bestaetigt](const Bereich& bereich) {
        switch (waehlen(firewalldDa(), ufwDa())) {
            case Art::Firewalld:
                return firewalldErlaubt(bereich);
            case Art::Ufw:
                return ufwErlaubt(*bestaetigt, bereich);
            case Art::Keine:
                break;
        }
        return false;
    };
    zugang.privilegiert = [bestaetigt, alsAdministrator = std::move(alsAdministrator)](const Bereich& bereich) {
        switch (waehlen(firewalldDa(), ufwDa())) {
            case Art::Firewalld:
                return firewalldFreigeben(bereich);
            case Art::Ufw: {
                const std::string befehl =
                    ufwFreigabeBefehl(ufwProgramm, ufwProfilPorts(dateiLesen(ufwProfilDatei)), bereich);
                // Success is read from the printed state: if the allow step fails, "&&" skips the
                // status, no "Status:" line appears and the answer is false.
                const bool offen = ufwLaesstZu(alsAdministrator(befehl), bereich);
                if (offen) {
                    // Stored only after confirmation, so a failed attempt leaves an earlier answer
                    // standing.
                    bestaetigt->bereich = bereich;
                }
                return offen;
            }
            case Art::Keine:
                break;
        }
        return false;
    };
    zugang.worte = [](const Bereich& bereich) {
        // The named entry that the release itself would use, as the firewall knows it now.
        const Art art = waehlen(firewalldDa(), ufwDa());
        // Stays empty when no firewall is chosen or no usable entry exists; worteFuer then falls
        // back to the range itself.
        std::optional<std::vector<Bereich>> vorlage;
        if (art == Art::Firewalld) {
            vorlage = firewalldDienst();
        } else if (const std::optional<Bereich> profil = ufwProfilPorts(dateiLesen(ufwProfilDatei));
                   art == Art::Ufw && profil) {
            vorlage = std::vector<Bereich>{*profil};
        }
        return worteFuer(art, vorlage, bereich);
    };
    return zugang;
}

}  // namespace wh::Firewall::Linux
