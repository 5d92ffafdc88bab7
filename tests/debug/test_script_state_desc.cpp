// The fall-back position description and the call chain, from the states
// that real scripts leave while they wait and from states made by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/script_state_desc.h"
#include "debug/support_fake_scripts.h"
#include "fixtures/script_assembler.h"
#include "script/script_stack.h"
#include "script/support_scripts.h"
#include "support/log_capture.h"

using namespace fixtures::qs;

namespace {

// Compares the text of script_state_description and script_debugger_call_chain with exact strings.
// Real states come from ScriptEnv, which runs assembled scripts until one waits; broken ones come
// from FakeScripts, which takes code words, a nesting depth and saved stack words by hand. The
// functions under test receive neither object, only an index and a mode or limit, so they read
// interpreter state shared by the program, and the env or fake must still be in scope when they
// are called.
fixtures::ScriptSource named(int32_t id, const std::string& name, fixtures::ScriptNode root) {
  fixtures::ScriptSource s;
  s.id = id;
  s.name = name;
  s.root = std::move(root);
  return s;
}

// The description of instance 0 once script 1 of set waits.
std::string waiting_description(const fixtures::ScriptSet& set, int32_t mode = 3) {
  ScriptEnv env(set);
  env.run(1, {}, 1);
  // A script that had already ended would leave nothing to describe, so this tells a failed set-up
  // from a wrong description.
  EXPECT_GE(nowscript, 0);
  return script_state_description(mode == 3 ? 0 : -1, mode);
}

}  // namespace

TEST(ScriptStateDescription, RealScriptsWaitingInsideStatements) {
  Nodes ten;
  // The wait is at index 2, so the run stops in the third statement and the text must say 3/10;
  // the other nine only write globals.
  for (int i = 0; i < 10; ++i) ten.push_back(i == 2 ? wait(100) : writeglobal(n(i), n(1)));
  struct Case {
    const char* what;
    fixtures::ScriptNode root;
    std::string expect;
  };
  const Case cases[] = {
      {"third of ten statements", do_(ten), "main:3/10 wait"},
      {"inside an if condition", do_({if_(wait(100), {writeglobal(n(0), n(1))})}), "main: if wait"},
      {"a switch case block",
       do_({switch_({n(1), n(1), do_({wait(100)}), n(2), do_({writeglobal(n(0), n(1))})})}),
       "main: switch(1) case() do: wait"},
      {"the switch's last block",
       do_({switch_({n(2), n(1), do_({writeglobal(n(0), n(1))}), n(2), do_({wait(100)})})}),
       "main: switch(2) else: wait"},
      {"a for loop's body", do_({for_(lref(0), n(1), n(5), n(1), do_({wait(100)}))}),
       "main: for(var0,1,5,1)do: wait"},
  };
  for (const Case& c : cases) {
    fixtures::ScriptSet set;
    fixtures::ScriptSource s = named(1, "main", c.root);
    // The for loop counts in local 0, which its description shows as var0; the other cases do not
    // use it.
    s.locals = 1;
    set.scripts.push_back(s);
    EXPECT_EQ(waiting_description(set), c.expect) << c.what;
  }
}

TEST(ScriptStateDescription, CallerAndCalleeInModeTwo) {
  fixtures::ScriptSet set;
  set.scripts.push_back(named(1, "main", do_({writeglobal(n(0), n(1)), call(2)})));
  set.scripts.push_back(named(2, "helper", do_({wait(100)})));
  ScriptEnv env(set);
  env.run(1, {}, 1);
  ASSERT_EQ(nowscript, 1);
  // Index -1 joins both scripts, caller first: "main:2/2 helper" is main at its second statement
  // of two, and "helper: wait" is the callee, whose single statement gets no count.
  EXPECT_EQ(script_state_description(-1, -1), "main:2/2 helper helper: wait");
  EXPECT_EQ(script_state_description(1, -1), "helper: wait");
  EXPECT_EQ(script_state_description(0, 3), "main:2/2 helper");
}

TEST(ScriptStateDescription, CorruptCodeAndBrokenStacks) {
  {
    FakeScripts fake;
    fake.add({2, 16, 0}, 0, 0, 0, stevaluating, 1, "main");
    EXPECT_EQ(script_state_description(0, 3), "CORRUPT SCRIPT DATA: flow 16");
  }
  {
    FakeScripts fake;
    fake.add({5, 26, 0}, 0, 0, 0, stevaluating, 1, "main");
    EXPECT_EQ(script_state_description(0, 3), "CORRUPT SCRIPT DATA: math 26");
  }
  {
    // Nested one level deep, but the two saved words are missing.
    LogCapture log;
    FakeScripts fake;
    // The depth is 1 but nothing was pushed, so taking two saved words brings the empty stack to
    // -2, the number in the message.
    fake.add({2, 0, 1, 3, 1, 5}, 0, 0, 1, stevaluating, 1, "main");
    EXPECT_EQ(script_state_description(0, 3), "do:");
    EXPECT_TRUE(log.contains("script debugger failed to read script state: stack underflow -2")) << log.text();
  }
  {
    LogCapture log;
    FakeScripts fake;
    fake.push({7, 7, 7});
    // At depth 0 no saved words are due, so the three sevens are left over and reported as garbage
    // 3.
    fake.add({2, 0, 1, 3, 1, 5}, 0, 0, 0, stevaluating, 1, "main");
    EXPECT_EQ(script_state_description(-1, 2), "main:");
    EXPECT_TRUE(log.contains("script debugger failed to read script state: stack garbage 3")) << log.text();
  }
  {
    // A saved position outside the code is never followed.
    LogCapture log;
    FakeScripts fake;
    // Two words are enough for depth 1, so this is no underflow; 9999 lies far beyond the six code
    // words.
    fake.push({9999, 0});
    fake.add({2, 0, 1, 3, 1, 5}, 0, 0, 1, stevaluating, 1, "main");
    EXPECT_EQ(script_state_description(0, 3), "do:");
    EXPECT_TRUE(log.contains("script debugger failed to read script state")) << log.text();
  }
  EXPECT_EQ(script_state_description(-1, -1), "") << "no script runs";
}

TEST(ScriptCallChain, NamesFromTheFirstCallerAndKeepsTheEndWhenLong) {
  EXPECT_EQ(script_debugger_call_chain(false), "(No scripts running)");
  FakeScripts fake;
  const std::string a(40, 'a'), b(41, 'b'), c(41, 'c');
  fake.add({2, 0, 0}, 0, 0, 0, stevaluating, 1, a);
  fake.add({2, 0, 0}, 0, 0, 0, stevaluating, 2, b);
  fake.add({2, 0, 0}, 0, 0, 0, stevaluating, 3, c);
  const std::string chain = a + " -> " + b + " -> " + c;
  ASSERT_EQ(chain.size(), 130u);
  EXPECT_EQ(script_debugger_call_chain(false), chain);
  // The whole chain is 40 + 41 + 41 letters and two arrows of 4, so 130. Shortened, it is " ..."
  // and the last 116, so 120 in all; an argument of 7 brings that down to 4 + 46 = 50, while 6
  // still allows 120.
  EXPECT_EQ(script_debugger_call_chain(true), " ..." + chain.substr(130 - 116));
  EXPECT_EQ(script_debugger_call_chain(true, 7), " ..." + chain.substr(130 - 46));
  EXPECT_EQ(script_debugger_call_chain(true, 6).size(), 120u);
}
