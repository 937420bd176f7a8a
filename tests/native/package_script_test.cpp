// The release script refuses a build whose vendor's server is not a real
// HTTPS host, before anything is built.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The source tree, from the path of a file the build names in it.
fs::path source_dir() { return fs::path(VELATRIX_REFUSAL_CASES).parent_path().parent_path().parent_path(); }

// A status of -1 means that the command could not be started or did not exit by itself, so it can
// never pass for the script's exit code 2.
struct ScriptRun {
  int status = -1;
  std::string output;
};

ScriptRun run(const std::string& command) {
  ScriptRun r;
  // The redirection joins the error stream to the pipe, because the refusal text is looked for in
  // one string whichever stream it is written to.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) r.output += buffer.data();
  // The pipe has been read to its end before this wait, so a script with long output cannot block
  // on a full pipe.
  const int status = ::pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(PackageScript, RefusesAVendorHostThatIsStillThePlaceholderOrNotHttps) {
  // mkdtemp replaces the X's in place, so the name has to be a writable string.
  std::string name = (fs::temp_directory_path() / "velatrix-package-XXXXXX").string();
  const fs::path dir = ::mkdtemp(name.data());
  // The temporary stream closes at the end of this statement, so the key file is complete before
  // the script starts.
  std::ofstream(dir / "k.key") << "not a real key: nothing is signed";
  // The build and output directories both lie inside the temporary directory, which lets the test
  // see whether anything was built and remove it all at the end.
  const std::string script = "BUILD_DIR='" + (dir / "build").string() + "' bash '" +
                             (source_dir() / "scripts" / "package").string() + "' --key '" + (dir / "k.key").string() +
                             "' --url https://updates.example.com/velatrix --out '" + (dir / "out").string() + "'";
  struct Case {
    const char* vendor;  // nothing: the build's default
    const char* says;
  };
  for (const Case& c : {Case{nullptr, "the vendor's host is still the placeholder https://central.invalid"},
                        Case{"https://central.other.invalid", "still the placeholder https://central.other.invalid"},
                        Case{"http://central.example.com", "must be an HTTPS origin without a path"},
                        Case{"https://central.example.com/api", "must be an HTTPS origin without a path"}}) {
    // A null vendor leaves out the --vendor option, so that run uses the default compiled into the
    // build settings.
    SCOPED_TRACE(c.vendor ? c.vendor : "default");
    ScriptRun r = run(script + (c.vendor ? std::string(" --vendor '") + c.vendor + "'" : std::string()));
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // The directory is shared by the four cases, so anything one of them built would also fail the
    // cases after it.
    EXPECT_FALSE(fs::exists(dir / "build" / "src" / "lib" / "velatrix")) << "nothing is built";
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  // The checks above are EXPECTs, so a failed one still gets here; the error_code form keeps a
  // failed removal from throwing.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
