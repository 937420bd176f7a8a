// The real program under a virtual display, driven through its test channel:
// the main window, the bridge, the served policy, permissions by window label
// and storage shared between windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "program.h"

namespace velatrix::testing {
namespace {

// Script prefix that only binds `shell`; it sends no call, so the statements that use it must
// follow it.
const char* kInvoke = "const shell = window.__velatrixShell;\n";

// Settles a promise into {ok} or {err, type} so refusals can be inspected.
std::string settle(const std::string& call) {
  // The await has to sit inside the try: returning the bare promise would let a rejection leave
  // the block uncaught. `call` is pasted in as it stands, so it must be one JavaScript expression.
  // The type is kept because a refusal has to arrive as a plain string, not an Error object.
  return std::string(kInvoke) + "try { return { ok: await " + call +
         " }; } catch (e) { return { err: e, type: typeof e }; }";
}

// One program serves the whole suite, so window sizes, open windows and stored values carry over
// from one test to the next. A test that changes the main window has to put it back, since later
// tests compare against its starting size.
class Shell : public ::testing::Test {
 protected:
  // gtest runs this once, before the suite's first test. Waiting for the main window's event here
  // means no test has to do it before its first eval.
  static void SetUpTestSuite() {
    program_ = new Program();
    program_->wait_event("first-frame", "main");
  }
  static void TearDownTestSuite() {
    delete program_;
    program_ = nullptr;
  }
  // Dereferences without a check, so it is valid only between SetUpTestSuite and
  // TearDownTestSuite.
  static Program& program() { return *program_; }

  // Opens a window from the main window's page and waits for its page.
  static void open_window(const std::string& label, const std::string& url = "/") {
    // Label and address go into single-quoted JavaScript strings without escaping, so neither may
    // hold a quote or a backslash.
    json r = program().eval("main", settle("shell.invoke('shell:window.create', { label: '" + label + "', url: '" +
                                           url + "', width: 400, height: 300 })"));
    // A failed ASSERT leaves only this helper; the calling test carries on and would then fail on
    // the window that is not there.
    ASSERT_TRUE(r.contains("ok")) << r.dump();
    program().wait_event("first-frame", label);
  }

  // The window asks for its own closing; the destruction event is the proof.
  static void close_itself(const std::string& label) {
    // The close is put off with setTimeout so that the script can return before its own window
    // goes away.
    program().eval_ending(label,
                          std::string(kInvoke) + "setTimeout(() => shell.invoke('shell:window.close'));\nreturn true;");
    program().wait_event("window-destroyed", label);
  }

  // A pointer, not an object, because a static object would be constructed before main has created
  // the virtual display. Filled and deleted by the suite hooks, it lives entirely within the
  // display's lifetime.
  static inline Program* program_ = nullptr;
};

// Expects the starting size, so it relies on running before any resize or on the resizing test
// having restored it.
TEST_F(Shell, MainWindowOpensAtItsSizeWithTheNativeFrame) {
  json g = program().request({{"op", "geometry"}, {"label", "main"}});
  EXPECT_EQ(g["width"], 1280);
  EXPECT_EQ(g["height"], 820);
  EXPECT_EQ(g["min_width"], 600);
  EXPECT_EQ(g["min_height"], 420);
  EXPECT_EQ(g["decorated"], true);
  EXPECT_EQ(g["title"], "Velatrix");
}

// The page subscribes to the resize event before it asks for the new size; the other way round,
// the event could pass unheard and the promise would never settle.
TEST_F(Shell, MainWindowCannotShrinkBelowItsMinimum) {
  // The page asks for a smaller size and hears of the resize.
  json r = program().eval("main", std::string(kInvoke) + R"JS(
    const resized = new Promise((resolve) => {
      const stop = shell.listen('shell:window.resized', (size) => { stop(); resolve(size); });
    });
    await shell.invoke('shell:window.set_size', { width: 300, height: 200 });
    const event = await resized;
    return { event, inner: await shell.invoke('shell:window.inner_size') };
  )JS");
  // The request was 300 by 200, and both the event and the later query must report the held size,
  // 600 by 420, rather than the numbers asked for.
  EXPECT_EQ(r["event"], (json{{"width", 600}, {"height", 420}}));
  EXPECT_EQ(r["inner"], (json{{"width", 600}, {"height", 420}}));

  // A resize from outside the page is held at the minimum too.
  program().request({{"op", "resize"}, {"label", "main"}, {"width", 100}, {"height", 100}});
  // One animation frame is let through before the size is read. The checks below accept any size
  // from the minimum up, since what matters is only that 100 by 100 did not get through.
  json after = program().eval("main", std::string(kInvoke) + R"JS(
    await new Promise((r) => requestAnimationFrame(() => r()));
    return shell.invoke('shell:window.inner_size');
  )JS");
  EXPECT_GE(after["width"].get<int>(), 600);
  EXPECT_GE(after["height"].get<int>(), 420);

  // Puts the shared window back to 1280 by 820, which the test of size bounds expects to find.
  program().eval("main",
                 std::string(kInvoke) + "return shell.invoke('shell:window.set_size', { width: 1280, height: 820 });");
}

TEST_F(Shell, CommandsAnswerWithAReplyOrAPlainTextRefusal) {
  EXPECT_EQ(program().eval("main", settle("shell.invoke('shell:app.version')")), (json{{"ok", VELATRIX_VERSION}}));
  EXPECT_EQ(program().eval("main", settle("shell.invoke('has_signing_key', {})")), (json{{"ok", false}}));

  // 70000 is above 65535, the largest unsigned 16-bit value, so it must be refused by name instead
  // of wrapping to 4464.
  json refused = program().eval("main", settle("shell.invoke('book_fechar', { canal: 'c', codigo: 70000 })"));
  EXPECT_EQ(refused["type"], "string");
  EXPECT_EQ(refused["err"],
            "invalid args `codigo` for command `book_fechar`: [json.exception.type_error.302] type must be unsigned "
            "16-bit integer (0 to 65535), but is 70000");

  // Names are matched exactly: a capital letter or a trailing space makes an unknown command, and
  // the refusal repeats the name unchanged, space included.
  for (const char* name : {"Has_signing_key", "has_signing_key ", "shell:window.set_position"}) {
    json r = program().eval("main", settle(std::string("shell.invoke('") + name + "', {})"));
    EXPECT_EQ(r["err"], std::string("Command ") + name + " not found");
  }

  // A byte array carries no named fields, so the lookup of `key` fails, and the refusal says that
  // the payload was bytes rather than that the key was missing.
  json bytes = program().eval("main", settle("shell.invoke('arm_signing_key', new Uint8Array([1, 2, 3]))"));
  EXPECT_EQ(bytes["err"],
            "invalid args `key` for command `arm_signing_key`: command arm_signing_key expected a value for key key "
            "but the IPC call used a bytes payload");
}

TEST_F(Shell, PrePaintScriptRunsUnderTheServedPolicy) {
  // The loop waits up to 400 times 25 ms, ten seconds, for the interface to mount. A blocked
  // inline script raises nothing at the append, so a flag on window tells whether it ran; a
  // blocked eval throws, hence the empty catch.
  json r = program().eval("main", R"JS(
    const root = document.getElementById('root');
    for (let i = 0; i < 400 && root.childElementCount === 0; i++) await new Promise((r) => setTimeout(r, 25));
    const injected = document.createElement('script');
    injected.textContent = 'window.__injectedRan = true;';
    document.head.append(injected);
    let evalRan = false;
    try { eval('evalRan = true'); } catch {}
    return {
      classic: document.documentElement.classList.contains('classic'),
      injectedRan: window.__injectedRan === true,
      evalRan,
      secure: window.isSecureContext && typeof crypto.subtle === 'object',
      origin: location.origin,
      mounted: root.childElementCount > 0,
    };
  )JS");
  EXPECT_EQ(r["classic"], true) << "the hashed inline script ran";
  EXPECT_EQ(r["injectedRan"], false) << "an inline script without its hash is refused";
  EXPECT_EQ(r["evalRan"], false);
  // `crypto.subtle` exists only in secure contexts, so this holds only if the engine treats the
  // custom scheme as secure.
  EXPECT_EQ(r["secure"], true);
  EXPECT_EQ(r["origin"], "velatrix://app");
  EXPECT_EQ(r["mounted"], true) << "the embedded interface runs under the policy";
  EXPECT_EQ(program().eval("main", "return window.__velatrixShell.label;"), "main");
}

// Permission goes by window label: `other` is refused shell services that the main window may use,
// while a ladder label is let through for its title.
TEST_F(Shell, WindowOfAnotherLabelGetsNoShellServicesButTheCommands) {
  open_window("other");
  json title = program().eval("other", settle("shell.invoke('shell:window.set_title', { title: 'x' })"));
  EXPECT_EQ(title["type"], "string");
  EXPECT_EQ(title["err"], "shell:window.set_title not allowed for window `other`");
  json version = program().eval("other", settle("shell.invoke('shell:app.version')"));
  EXPECT_EQ(version["err"], "shell:app.version not allowed for window `other`");
  // The program's own commands are open to every window.
  json cmd = program().eval("other", settle("shell.invoke('book_fechar', { canal: 'c', codigo: 'x' })"));
  // The complaint is about the argument, not about permission, which shows that the call passed
  // the label check and reached the command's own parsing.
  EXPECT_EQ(cmd["err"],
            "invalid args `codigo` for command `book_fechar`: [json.exception.type_error.302] type must be number, "
            "but is string");

  // A ladder window may set its own size and title (the page sets the same title from its address).
  open_window("ladder-test-0-abc", "/ladder?token=1&popup=true&title=L");
  json ladder = program().eval("ladder-test-0-abc", settle("shell.invoke('shell:window.set_title', { title: 'L' })"));
  EXPECT_TRUE(ladder.contains("ok")) << ladder.dump();
  EXPECT_EQ(program().request({{"op", "geometry"}, {"label", "ladder-test-0-abc"}})["title"], "L");

  // The result is not checked; settle turns even a refusal into a value, so this line passes as
  // long as the page gets an answer.
  program().eval("other", settle("shell.invoke('book_situacao')"));
  // The main window closes the other one by naming its label, and the wait keeps it from still
  // being open when the next test starts.
  program().eval("main", settle("shell.invoke('shell:window.close', { label: 'other' })"));
  program().wait_event("window-destroyed", "other");
}

// A refused creation is reported twice, as the rejected call and as an event, so the listener is
// set up before the call is made.
TEST_F(Shell, WindowsOpenOnlyTheApplicationsOwnAddresses) {
  json r = program().eval("main", std::string(kInvoke) + R"JS(
    const failed = new Promise((resolve) => {
      const stop = shell.listen('shell:window.create_failed', (e) => { stop(); resolve(e); });
    });
    let refusal = null;
    try { await shell.invoke('shell:window.create', { label: 'ladder-x', url: 'https://example.com/' }); }
    catch (e) { refusal = e; }
    const opened = window.open('/markets');
    return { refusal, event: await failed, opened: opened === null,
             labels: await shell.invoke('shell:window.list') };
  )JS");
  EXPECT_EQ(r["refusal"], "windows open only addresses of the application");
  EXPECT_EQ(r["event"], (json{{"label", "ladder-x"}, {"error", "windows open only addresses of the application"}}));
  // `opened` holds the comparison with null, so true here means that nothing was opened.
  EXPECT_EQ(r["opened"], true) << "window.open creates no view";
  for (const auto& label : r["labels"]) EXPECT_NE(label, "ladder-x");

  // Had the data: address loaded, the frame would have another origin and contentDocument would be
  // null. The 300 ms give the navigation time to happen; checking at once would find the blank
  // document either way.
  json nav = program().eval("main", R"JS(
    const frame = document.createElement('iframe');
    frame.src = 'data:text/html,<p>elsewhere</p>';
    document.body.append(frame);
    await new Promise((r) => setTimeout(r, 300));
    const doc = frame.contentDocument;
    const result = { sameOrigin: doc !== null, url: doc ? doc.URL : null };
    frame.remove();
    return result;
  )JS");
  // The frame's navigation to another origin was refused: it still holds
  // its first, same-origin blank document.
  EXPECT_EQ(nav, (json{{"sameOrigin", true}, {"url", "about:blank"}}));
}

// Each address is a near miss: plain http, a host that merely begins with a known name, another
// scheme, and an extra path segment. A simple prefix comparison would let the second and the
// fourth pass.
TEST_F(Shell, OpenerRefusesAddressesOutsideItsScope) {
  for (const char* url : {"http://polymarket.com/tos", "https://polymarket.com.evil.example/", "mailto:a@b.c",
                          "https://discord.gg/velatrix/more"}) {
    json r =
        program().eval("main", settle(std::string("shell.invoke('shell:opener.open_url', { url: '") + url + "' })"));
    EXPECT_EQ(r["err"], "address not allowed by the opener's scope") << url;
  }
}

TEST_F(Shell, LocalStorageAndBroadcastChannelsAreSharedBetweenWindows) {
  open_window("ladder-share-0-xyz", "/ladder?token=2");
  // The ladder listens first; then the main window writes and posts.
  program().eval("ladder-share-0-xyz", R"JS(
    window.__heard = {};
    window.addEventListener('storage', (e) => { if (e.key === 'velatrix_test_shared') window.__heard.storage = e.newValue; });
    window.__channel = new BroadcastChannel('velatrix_test');
    window.__channel.onmessage = (e) => { window.__heard.channel = e.data; };
    return true;
  )JS");
  // A channel joins the other web processes in its own time, and a message
  // posted before that is heard by nobody: the main window posts until heard.
  program().eval("main", R"JS(
    localStorage.setItem('velatrix_test_shared', 'from-main');
    window.__channel = new BroadcastChannel('velatrix_test');
    window.__posting = setInterval(() => window.__channel.postMessage('hello'), 100);
    return true;
  )JS");
  // Storage events go to the other windows, never to the one that wrote, so hearing it here proves
  // that it crossed. The script gives null until both the event and the message have arrived.
  json heard = program().wait_until(
      "ladder-share-0-xyz", "const h = window.__heard; return h.storage && h.channel ? [h.storage, h.channel] : null;");
  // The main page outlives this test, so the timer would go on posting through the later ones if
  // it were not cleared.
  program().eval("main", "clearInterval(window.__posting); window.__channel.close(); return true;");
  EXPECT_EQ(heard, (json{"from-main", "hello"}));
  // Reads the store directly as well: the event carries its own copy of the value and does not
  // prove that both windows see the same storage.
  EXPECT_EQ(program().eval("ladder-share-0-xyz", "return localStorage.getItem('velatrix_test_shared');"), "from-main");

  // A window closing itself reaches the window-event hook as a destruction.
  close_itself("ladder-share-0-xyz");
}

// Calls a hostile page could make through the bridge: each is answered, and
// the program goes on answering.
TEST_F(Shell, DeeplyNestedRawCallIsRefusedAndTheProgramAnswersAfter) {
  // Posts the text straight to the message handler, past the checks of `shell.invoke`. 60000
  // levels make about 360 kB of text, deep enough to exhaust the stack of a parser that recurses
  // without a limit.
  json r = program().eval("main", R"JS(
    const depth = 60000;
    const text = '{"name":"shell:app.version","args":' + '{"a":'.repeat(depth) + '1' + '}'.repeat(depth) + '}';
    const reply = await window.webkit.messageHandlers.velatrix.postMessage(text);
    return JSON.parse(reply);
  )JS");
  EXPECT_EQ(r, (json{{"err", "malformed call"}}));
  // The counterpart: 200 nested arrays must still be accepted, so the depth limit may not be set
  // so low that it refuses moderate nesting.
  json shallow = program().eval("main", R"JS(
    const text = '{"name":"shell:app.version","args":{"a":' + '['.repeat(200) + ']'.repeat(200) + '}}';
    return JSON.parse(await window.webkit.messageHandlers.velatrix.postMessage(text));
  )JS");
  EXPECT_EQ(shallow, (json{{"ok", "0.1.26"}}));
}

TEST_F(Shell, WindowSizesAndPositionsOutsideTheirBoundsAreRefused) {
  // Resident memory is taken before the calls, so that the last check measures only what they
  // added.
  const long before = program().resident_kb();
  struct Case {
    const char* service;
    const char* args;
    const char* refusal;
  };
  // Ranges differ by argument: set_size and set_min_size take -4096 to 4096, a new window's size
  // starts at 1, its minimum size at 0, and positions reach 32767 either way. With both sizes out
  // of range, the width is the one named. 4294967297 is 2^32 + 1, which would become a harmless 1
  // if it were cut to 32 bits before the check.
  const Case cases[] = {
      // 16384 × 16384 would be a surface of 1 GiB.
      {"shell:window.set_size", "{ width: 16384, height: 16384 }",
       "invalid args `width` for command `shell:window.set_size`: expected a number from -4096 to 4096, got 16384"},
      {"shell:window.set_size", "{ width: 800, height: 4097 }",
       "invalid args `height` for command `shell:window.set_size`: expected a number from -4096 to 4096, got 4097"},
      {"shell:window.set_min_size", "{ width: 0, height: 16384 }",
       "invalid args `height` for command `shell:window.set_min_size`: expected a number from -4096 to 4096, got "
       "16384"},
      {"shell:window.create", "{ label: 'ladder-big', url: '/ladder', width: 16384, height: 16384 }",
       "invalid args `width` for command `shell:window.create`: expected a number from 1 to 4096, got 16384"},
      {"shell:window.set_size", "{ width: 32767, height: 500 }",
       "invalid args `width` for command `shell:window.set_size`: expected a number from -4096 to 4096, got 32767"},
      {"shell:window.set_size", "{ width: 800, height: 1e10 }",
       "invalid args `height` for command `shell:window.set_size`: expected a number from -4096 to 4096, got "
       "10000000000"},
      {"shell:window.set_size", "{ width: 4294967297, height: 500 }",
       "invalid args `width` for command `shell:window.set_size`: expected a number from -4096 to 4096, got "
       "4294967297"},
      {"shell:window.set_min_size", "{ width: 16385, height: 0 }",
       "invalid args `width` for command `shell:window.set_min_size`: expected a number from -4096 to 4096, got "
       "16385"},
      {"shell:window.create", "{ label: 'ladder-big', url: '/ladder', width: 32767 }",
       "invalid args `width` for command `shell:window.create`: expected a number from 1 to 4096, got 32767"},
      {"shell:window.create", "{ label: 'ladder-big', url: '/ladder', height: 0 }",
       "invalid args `height` for command `shell:window.create`: expected a number from 1 to 4096, got 0"},
      {"shell:window.create", "{ label: 'ladder-big', url: '/ladder', minHeight: 1e10 }",
       "invalid args `minHeight` for command `shell:window.create`: expected a number from 0 to 4096, got "
       "10000000000"},
      {"shell:window.create", "{ label: 'ladder-big', url: '/ladder', x: 4294967297, y: 0 }",
       "invalid args `x` for command `shell:window.create`: expected a number from -32767 to 32767, got 4294967297"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.service) + " " + c.args);
    json r = program().eval("main", settle(std::string("shell.invoke('") + c.service + "', " + c.args + ")"));
    EXPECT_EQ(r["err"], c.refusal);
  }
  // A number no page script can write (JSON has no infinity) is refused too.
  json infinite = program().eval("main", R"JS(
    const text = '{"name":"shell:window.set_size","args":{"width":1e999,"height":500}}';
    return JSON.parse(await window.webkit.messageHandlers.velatrix.postMessage(text));
  )JS");
  // 1e999 is beyond the range of a double. Only the presence of an error is checked, not its
  // wording.
  EXPECT_TRUE(infinite.contains("err")) << infinite;

  // A frame is let through first, so that a resize wrongly started by one of the calls has a
  // chance to show in the size.
  json state = program().eval("main", std::string(kInvoke) + R"JS(
    await new Promise((r) => requestAnimationFrame(() => r()));
    return { inner: await shell.invoke('shell:window.inner_size'), labels: await shell.invoke('shell:window.list') };
  )JS");
  EXPECT_EQ(state["inner"], (json{{"width", 1280}, {"height", 820}}));
  for (const auto& label : state["labels"]) EXPECT_NE(label, "ladder-big");
  // 64 * 1024 kB is 64 MB, far below the 1 GiB that a single accepted 16384 by 16384 surface would
  // need.
  EXPECT_LT(program().resident_kb() - before, 64 * 1024) << "the program grew by more than 64 MB";
}

// JSON.stringify throws a TypeError for a BigInt and for a cycle. The call and the await have
// separate try blocks, so that an exception thrown at once ('threw') is told apart from a rejected
// promise, which is what callers handling only rejections need.
TEST_F(Shell, InvokeRejectsArgumentsJsonCannotCarryInsteadOfThrowing) {
  json r = program().eval("main", std::string(kInvoke) + R"JS(
    const cyclic = {}; cyclic.self = cyclic;
    const out = [];
    for (const args of [{ amount: 1n }, cyclic]) {
      let promise;
      try { promise = shell.invoke('has_signing_key', args); } catch (e) { out.push('threw'); continue; }
      try { await promise; out.push('resolved'); } catch (e) { out.push(e instanceof TypeError ? 'rejected' : String(e)); }
    }
    return out;
  )JS");
  EXPECT_EQ(r, (json{"rejected", "rejected"}));
}

// The path has no leading slash and its query contains "://", so a check that merely searched the
// text for a scheme would take it for a foreign address.
TEST_F(Shell, AppPathWhoseQueryHoldsAnAddressOpens) {
  open_window("ladder-query-0-abc", "ladder?from=http://example.com/x");
  EXPECT_EQ(program().eval("ladder-query-0-abc", "return location.href;"),
            "velatrix://app/ladder?from=http://example.com/x");
  program().eval("main", settle("shell.invoke('shell:window.close', { label: 'ladder-query-0-abc' })"));
  program().wait_event("window-destroyed", "ladder-query-0-abc");
}

TEST_F(Shell, DriverReportsAResultThatIsNotJsonAsAnError) {
  try {
    // The doubled backslash leaves the escape for JavaScript, which makes a string of one unpaired
    // surrogate; that has no valid UTF-8 form.
    program().eval("main", "return '\\ud800';");
    // Reached only when eval did not throw; without it the test would pass silently.
    ADD_FAILURE() << "a lone surrogate came back as a value";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "driver: the result is not representable as JSON");
  }
  // One failed result must not spoil the channel for the evals that follow.
  EXPECT_EQ(program().eval("main", "return 'after';"), "after");
}

TEST_F(Shell, LadderWindowDrawsItsGridWithAnEmptyBook) {
  const std::string label = "ladder-grid-0-abc";
  open_window(label, "/ladder?token=3&popup=true&title=Copa");
  // Polls for at most 100 times 50 ms, five seconds, and returns the count either way, so a grid
  // that never appears gives 0 and fails the check below instead of hanging.
  json rows = program().eval(label, R"JS(
    for (let i = 0; i < 100 && !document.querySelector('.gt-row'); i++) await new Promise((r) => setTimeout(r, 50));
    return document.querySelectorAll('.gt-row').length;
  )JS");
  EXPECT_GT(rows.get<int>(), 0);
  // Kept beside the test run for a look.
  const auto shot = std::filesystem::current_path() / "ladder-window.png";
  json size = program().snapshot(label, shot);
  EXPECT_GT(size["width"].get<int>(), 0) << size;
  std::ifstream in(shot, std::ios::binary);
  // A PNG file starts with the byte 0x89 and then the letters "PNG", hence the comparison from the
  // second byte. If the file cannot be read, the four zero bytes stay and the check fails.
  std::string head(4, '\0');
  in.read(head.data(), 4);
  EXPECT_EQ(head.substr(1, 3), "PNG");
  close_itself(label);
}

}  // namespace
}  // namespace velatrix::testing
