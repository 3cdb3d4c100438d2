/*
 * Checks the two readers against real kernel objects: dateiLesen takes a path and accepts only a
 * regular file within a size limit, allesLesen takes an open descriptor and reads up to a limit.
 * They treat the limit differently: a file one byte too long is an error for the first, while the
 * second returns the bytes up to it. Where a read yields nothing, errno carries the reason.
 */
#include "storage/datei.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "helfer/helfer.h"
#include "storage/deskriptor.h"

namespace wh {
namespace {

TEST(DateiLesen, NurEineGewoehnlicheDateiBisZurGrenze) {
    test::TempOrdner ordner;
    test::dateiSchreiben(ordner / "binaer", std::string("a\0b\n", 4));
    test::dateiSchreiben(ordner / "zehn", std::string(10, 'x'));
    test::dateiSchreiben(ordner / "leer", "");
    // Nobody ever opens the writing end, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo((ordner / "fifo").c_str(), 0600), 0);
    struct Fall {
        const char* was;
        std::string pfad;
        std::size_t grenze;
        std::optional<std::string> erwartet;
        int fehler;  // errno after nothing, 0 when there is content
    };
    const Fall faelle[] = {
        {"bytes as they are", ordner / "binaer", dateiGrenze, std::string("a\0b\n", 4), 0},
        {"an empty file", ordner / "leer", dateiGrenze, "", 0},
        {"exactly the limit", ordner / "zehn", 10, std::string(10, 'x'), 0},
        {"one byte past the limit", ordner / "zehn", 9, std::nullopt, EFBIG},
        {"missing", ordner / "fehlt", dateiGrenze, std::nullopt, ENOENT},
        {"a FIFO, without blocking", ordner / "fifo", dateiGrenze, std::nullopt, EINVAL},
        {"a folder", ordner.pfad(), dateiGrenze, std::nullopt, EINVAL},
        {"a device", "/dev/zero", dateiGrenze, std::nullopt, EINVAL},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        // Cleared per case, so that an errno left by an earlier case cannot satisfy the check
        // below.
        errno = 0;
        EXPECT_EQ(dateiLesen(fall.pfad, fall.grenze), fall.erwartet);
        if (!fall.erwartet) {
            EXPECT_EQ(errno, fall.fehler);
        }
    }
}

TEST(DateiLesen, AllesLesenHoertAnDerGrenzeAuf) {
    // An endless source: the read can only finish because the limit stops it.
    Deskriptor null(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(null);
    EXPECT_EQ(allesLesen(null.fd(), 16), std::string(16, '\0'));
    EXPECT_EQ(allesLesen(null.fd(), 10000)->size(), 10000u);
}

// A process that ends between opening its /proc entry and reading it: the read fails (ESRCH); the reader gives
// nothing instead of throwing, and so does the file reader on an entry that is gone.
TEST(DateiLesen, ProcEintragEinesBeendetenProzesses) {
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::pause();
        ::_exit(0);
    }
    // The child only sleeps in pause, so its entry is certain to exist while it is opened.
    const std::string pfad = "/proc/" + std::to_string(kind) + "/stat";
    Deskriptor eintrag(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(eintrag);
    ::kill(kind, SIGKILL);
    // Reaping is what removes the process: a killed but unreaped child stays a zombie, and its
    // stat entry could still be read.
    ASSERT_EQ(::waitpid(kind, nullptr, 0), kind);
    errno = 0;
    std::optional<std::string> gelesen;
    EXPECT_NO_THROW(gelesen = allesLesen(eintrag.fd(), dateiGrenze));
    EXPECT_EQ(gelesen, std::nullopt);
    EXPECT_EQ(errno, ESRCH);
    // The path itself is gone by now, so this fails on opening, whereas the read above failed on a
    // descriptor that was still open.
    EXPECT_NO_THROW(gelesen = dateiLesen(pfad));
    EXPECT_EQ(gelesen, std::nullopt);
}

}  // namespace
}  // namespace wh
