// Two runs of the command-line host on one part: the second is refused at
// once while the first holds the part, and nothing of the first is lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/part_file.h"
#include "vemo/pdm.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file's bytes as a number, to compare before and after.
std::size_t hashOf(const std::string& path) { return std::hash<std::string>{}(slurp(path)); }

// A run of keelform in a child process of its own; `Wait` gives its exit code.
class KeelformRun {
public:
    KeelformRun(const std::string& dir, const std::vector<std::string>& args) : m_out(dir + "/run_" + std::to_string(++count()) + ".out") {
        m_pid = fork();
        if (m_pid == 0) {
            for (const char* v : {"KEELFORM_DEFAULTS", "KEELFORM_SYSLOG", "KEELFORM_CHECK_LEVEL", "KEELFORM_DEBUG"})
                unsetenv(v);
            int o = open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            dup2(o, 2);
            std::vector<char*> argv{const_cast<char*>(KEELFORM_APP)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(KEELFORM_APP, argv.data());
            _exit(127);
        }
    }
    int Wait() {
        int status = m_status;
        if (!m_ended) waitpid(m_pid, &status, 0);
        m_ended = true;
        m_status = status;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Kill() { ::kill(m_pid, SIGKILL); }
    // Whether the run ended already (its exit code is then kept for Wait).
    bool Ended() {
        if (m_ended) return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_ended = true;
        m_status = status;
        return true;
    }
    std::string Output() const { return slurp(m_out); }

private:
    static int& count() {
        static int n = 0;
        return n;
    }
    std::string m_out;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
};

std::string planeAt(double x) {
    return "DatumCollection(@work).CreateFixedDatumPlane(origin=(" + std::to_string(x) + ", 0, 0), normal=(1, 0, 0))\n";
}

class TwoRuns : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ::testing::TempDir() + "keelform_hold_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_dir);
        ASSERT_TRUE(std::filesystem::create_directories(m_dir));
        m_part = m_dir + "/hull.prt";
        ASSERT_EQ(KeelformRun(m_dir, {"run", write("first.jou", planeAt(0)), "--part", m_part}).Wait(), 0);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(m_dir + "/" + name, std::ios::binary) << text;
        return m_dir + "/" + name;
    }
    // Starts a run whose journal is a FIFO, and returns once the run reads it:
    // the run holds its part by then.
    std::pair<KeelformRun, int> startHeldRun() { return startHeldRun(m_part); }
    std::pair<KeelformRun, int> startHeldRun(const std::string& part) {
        std::string fifo = m_dir + "/slow.jou";
        std::remove(fifo.c_str());
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        KeelformRun run(m_dir, {"run", fifo, "--part", part});
        // Opened without waiting, so that a run that ends before it reads
        // fails the test instead of hanging it.
        int writer = -1;
        for (int i = 0; i < 6000 && writer < 0 && !run.Ended(); ++i) {
            writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer < 0) ::usleep(10000);
        }
        EXPECT_GE(writer, 0) << run.Output();
        if (writer >= 0) fcntl(writer, F_SETFL, fcntl(writer, F_GETFL) & ~O_NONBLOCK);
        return {std::move(run), writer};
    }
    // The x of each datum plane of the saved part, in order.
    std::vector<double> savedPlanes() const { return savedPlanes(m_part); }
    static std::vector<double> savedPlanes(const std::string& part) {
        std::vector<double> xs;
        PART_part* p = PART_open(part.c_str());
        for (tag_t plane : OBJ_ask_objects_of_type(p, OBJ_TYPE_DATUM_PLANE)) {
            double origin[3], normal[3];
            if (DPLANE_ask(plane, origin, normal)) xs.push_back(origin[0]);
        }
        PART_close_all();
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    std::string m_dir, m_part;
};

TEST_F(TwoRuns, TheSecondRunOnAHeldPartFailsAtOnceAndTheFirstKeepsItsWork) {
    auto [first, writer] = startHeldRun();
    std::string before = slurp(m_part);
    std::string second = write("second.jou", planeAt(200));
    // The part by its own name and by another spelling of its folder.
    for (const std::string& part : {m_part, m_dir + "/./hull.prt", m_dir + "/../" +
                                                                    std::filesystem::path(m_dir).filename().string() +
                                                                    "/hull.prt"}) {
        SCOPED_TRACE(part);
        KeelformRun refused(m_dir, {"run", second, "--part", part});
        EXPECT_EQ(refused.Wait(), 1);
        std::string out = refused.Output();
        EXPECT_NE(out.find("error 600014"), std::string::npos) << out;
        EXPECT_NE(out.find("in use by another session"), std::string::npos) << out;
        EXPECT_NE(out.find(part), std::string::npos) << out;
        EXPECT_EQ(out.find("saved"), std::string::npos) << out;
        EXPECT_EQ(slurp(m_part), before);
    }
    std::string text = planeAt(100);
    ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(writer);
    ASSERT_EQ(first.Wait(), 0) << first.Output();
    EXPECT_EQ(savedPlanes(), (std::vector<double>{0, 100}));
    // The hold ended with the run: the next run works and leaves no lock file.
    KeelformRun next(m_dir, {"run", second, "--part", m_part});
    ASSERT_EQ(next.Wait(), 0) << next.Output();
    EXPECT_EQ(savedPlanes(), (std::vector<double>{0, 100, 200}));
    EXPECT_FALSE(std::filesystem::exists(m_part + ".lock"));
}

// Whatever road a second session takes to write the held part (a journal's
// save, a hard link of the part, here or in another folder), it is refused
// and writes nothing; the first run saves its own work.
TEST_F(TwoRuns, EveryRoadToAHeldPartIsRefusedAndTheHolderKeepsItsWork) {
    std::filesystem::create_directories(m_dir + "/sub");
    const std::string link = m_dir + "/link.prt", farLink = m_dir + "/sub/far.prt", other = m_dir + "/other.prt";
    ASSERT_EQ(::link(m_part.c_str(), link.c_str()), 0);
    ASSERT_EQ(::link(m_part.c_str(), farLink.c_str()), 0);
    auto [first, writer] = startHeldRun();
    const std::size_t before = hashOf(m_part);
    struct Road {
        const char* what;
        std::string journal, part;
    };
    const Road roads[] = {
        {"SavePartAs onto the part", planeAt(300) + "@session.SavePartAs(filename=\"" + m_part + "\")\n", other},
        {"OpenPart and SavePart of the part",
         "@session.OpenPart(filename=\"" + m_part + "\")\n" + planeAt(300) + "@session.SavePart()\n", other},
        {"SavePartAs onto a hard link of the part", planeAt(300) + "@session.SavePartAs(filename=\"" + link + "\")\n",
         other},
        {"a run on a hard link of the part", planeAt(300), link},
        {"a run on a hard link in another folder", planeAt(300), farLink},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        KeelformRun refused(m_dir, {"run", write("road.jou", road.journal), "--part", road.part});
        EXPECT_EQ(refused.Wait(), 1);
        std::string out = refused.Output();
        EXPECT_NE(out.find("error 600014"), std::string::npos) << out;
        EXPECT_NE(out.find("in use by another session"), std::string::npos) << out;
        EXPECT_EQ(out.find("saved"), std::string::npos) << out;
        EXPECT_EQ(hashOf(m_part), before);
        EXPECT_EQ(hashOf(link), before);
        EXPECT_EQ(hashOf(farLink), before);
        EXPECT_FALSE(std::filesystem::exists(other));
    }
    std::string text = planeAt(100);
    ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(writer);
    ASSERT_EQ(first.Wait(), 0) << first.Output();
    EXPECT_EQ(savedPlanes(), (std::vector<double>{0, 100}));
    for (const std::string& leftOver : {m_part + ".lock", link + ".lock", farLink + ".lock", other + ".lock"})
        EXPECT_FALSE(std::filesystem::exists(leftOver)) << leftOver;
}

TEST_F(TwoRuns, AKilledRunHoldsItsPartNoLonger) {
    auto [first, writer] = startHeldRun();
    first.Kill();
    EXPECT_EQ(first.Wait(), 128 + SIGKILL);
    ::close(writer);
    EXPECT_TRUE(std::filesystem::exists(m_part + ".lock"));
    KeelformRun next(m_dir, {"run", write("second.jou", planeAt(200)), "--part", m_part});
    ASSERT_EQ(next.Wait(), 0) << next.Output();
    EXPECT_EQ(savedPlanes(), (std::vector<double>{0, 200}));
    EXPECT_FALSE(std::filesystem::exists(m_part + ".lock"));
}

// A part the product-data store keeps runs by its managed name: the run holds
// and writes the store's file, and a name the store cannot resolve fails with
// the store's code, writing nothing anywhere.
TEST_F(TwoRuns, APartOfTheStoreRunsByItsManagedName) {
    const std::string store = m_dir + "/store";
    std::filesystem::create_directories(store);
    setenv("KEELFORM_PDM_DIR", store.c_str(), 1);
    ASSERT_EQ(ZANMGR_create_item("P1", "ShipPart", "A"), 0);
    const std::string kept = store + "/items/P1/A/P1.prt";
    struct Case {
        const char* what;
        const char* part;
        bool active;
        int rc;
        const char* said;  // in the run's output
        std::vector<double> planes;  // of the store's file afterwards
    };
    const Case cases[] = {
        {"a revision with no part file yet", "@DB/P1/A", true, 0, "saved @DB/P1/A", {0}},
        {"the same part, its prefix in lower case", "@db/P1/A", true, 0, "saved @db/P1/A", {0, 100}},
        {"an item the store does not have", "@DB/P9/A", true, 1, "error 943003", {0, 100}},
        {"a revision the item does not have", "@DB/P1/B", true, 1, "error 943004", {0, 100}},
        {"no store", "@DB/P1/A", false, 1, "error 943001", {0, 100}},
    };
    double x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.active)
            setenv("KEELFORM_PDM_DIR", store.c_str(), 1);
        else
            unsetenv("KEELFORM_PDM_DIR");
        KeelformRun run(m_dir, {"run", write("managed.jou", planeAt(x)), "--part", c.part});
        EXPECT_EQ(run.Wait(), c.rc) << run.Output();
        EXPECT_NE(run.Output().find(c.said), std::string::npos) << run.Output();
        EXPECT_EQ(savedPlanes(kept), c.planes);
        if (c.rc == 0) x += 100;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/@DB"));
    EXPECT_FALSE(std::filesystem::exists("@DB"));
    EXPECT_FALSE(std::filesystem::exists(kept + ".lock"));

    // The hold is on the store's file, whichever name reaches it.
    setenv("KEELFORM_PDM_DIR", store.c_str(), 1);
    auto [first, writer] = startHeldRun("@DB/P1/A");
    const std::size_t before = hashOf(kept);
    KeelformRun refused(m_dir, {"run", write("second.jou", planeAt(300)), "--part", kept});
    EXPECT_EQ(refused.Wait(), 1);
    EXPECT_NE(refused.Output().find("error 600014"), std::string::npos) << refused.Output();
    EXPECT_EQ(hashOf(kept), before);
    std::string text = planeAt(200);
    ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(writer);
    ASSERT_EQ(first.Wait(), 0) << first.Output();
    EXPECT_EQ(savedPlanes(kept), (std::vector<double>{0, 100, 200}));
    unsetenv("KEELFORM_PDM_DIR");
}

// Within one process the hold is refused all the same; a part not yet made is
// held by its name.
TEST(PartFileHold, ASecondHoldOfOnePartIsRefusedUntilTheFirstEnds) {
    std::string dir = ::testing::TempDir() + "keelform_hold_in_process_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string part = dir + "/new.prt";
    {
        Vemo::Part::FileHold hold(part);
        try {
            Vemo::Part::FileHold again(dir + "/./new.prt");
            ADD_FAILURE() << "held twice";
        } catch (const Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), PART_ERR_IN_USE);
            EXPECT_NE(e.askText().find("process " + std::to_string(getpid())), std::string::npos) << e.askText();
        }
        Vemo::Part::FileHold other(dir + "/other.prt");
    }
    Vemo::Part::FileHold after(part);
    try {
        Vemo::Part::FileHold missingFolder(dir + "/no/such/folder/a.prt");
        ADD_FAILURE() << "held in no folder";
    } catch (const Vemo::Error::Exception& e) {
        EXPECT_EQ(e.askCode(), PART_ERR_WRITE);
        EXPECT_NE(e.askText().find("no/such/folder"), std::string::npos) << e.askText();
    }
    std::filesystem::remove_all(dir);
}

// A part's lock file carries the part's whole name, or past what a file name
// holds a digest of it: parts whose long names begin alike are held at once,
// and each is still refused a second hold.
TEST(PartFileHold, PartsOfLongNamesThatBeginAlikeAreHeldApart) {
    std::string dir = ::testing::TempDir() + "keelform_hold_long_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Lengths of the file names: the longest that takes ".lock" whole, and
    // the longest a file name can be.
    for (std::size_t length : {std::size_t{240}, std::size_t{250}, std::size_t{251}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        const std::string a = std::string(length - 5, 'n') + "a.prt", b = std::string(length - 5, 'n') + "b.prt";
        Vemo::Part::FileHold holdA(dir + "/" + a);
        Vemo::Part::FileHold holdB(dir + "/" + b);
        EXPECT_NE(holdA.LockPath(), holdB.LockPath());
        if (length <= 250) {
            EXPECT_EQ(std::filesystem::path(holdA.LockPath()).filename(), a + ".lock");
        }
        try {
            Vemo::Part::FileHold again(dir + "/./" + a);
            ADD_FAILURE() << "held twice";
        } catch (const Vemo::Error::Exception& e) {
            EXPECT_EQ(e.askCode(), PART_ERR_IN_USE) << e.askText();
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
