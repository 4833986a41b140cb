// The command-line host run as a user runs it: a child process with the
// host's settings cleared, its exit code and what it printed, in a scratch
// folder of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace AppTest {

struct Outcome {
    int rc = -1;
    std::string out, err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program with the arguments in a child process whose environment
// has the host's settings cleared, then set as given, in the folder `cwd`
// (where the test runs when empty). `fileSizeLimit` (bytes, 0 for none)
// makes every write past it fail as on a full disk.
inline Outcome run(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env = {}, const std::string& cwd = "",
                   long fileSizeLimit = 0) {
    std::string base = ::testing::TempDir() + "keelform_app_" + std::to_string(getpid());
    std::string outPath = base + ".out", errPath = base + ".err";
    pid_t pid = fork();
    if (pid == 0) {
        for (const char* v : {"KEELFORM_DEFAULTS", "KEELFORM_SYSLOG", "KEELFORM_CHECK_LEVEL", "KEELFORM_DEBUG",
                              "KEELFORM_RULE_PATH", "KEELFORM_EXAMPLE_DIR", "RAREVIRE_CONFIG_DIR"})
            unsetenv(v);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        if (fileSizeLimit > 0) {
            // The write fails with EFBIG instead of the signal ending the program.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome r;
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return r;
}

// Runs keelform as `run` runs a program, in the folder where the test runs.
inline Outcome keelform(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                        long fileSizeLimit = 0) {
    return run(KEELFORM_APP, args, env, "", fileSizeLimit);
}

class App : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = ::testing::TempDir() + "keelform_app_dir_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string rm = "rm -rf '" + m_dir + "'";
        ASSERT_EQ(std::system(rm.c_str()), 0);
        ASSERT_EQ(mkdir(m_dir.c_str(), 0700), 0);
    }
    void TearDown() override {
        std::string rm = "chmod -R u+w '" + m_dir + "' 2>/dev/null; rm -rf '" + m_dir + "'";
        std::system(rm.c_str());
    }
    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    std::string m_dir;
};

}  // namespace AppTest
