// Reading compiled scripts and their name tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/needs_script.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "script/command_table.h"
#include "script/script_data.h"
#include "script/script_names.h"
#include "script/script_stack.h"
#include "script/support_scripts.h"
#include "support/log_capture.h"

using namespace fixtures::qs;
using fixtures::ScriptSource;

namespace {

// Low byte first. The masks keep the two's complement bits, so -1 becomes FF FF and a negative
// version can be written.
std::string le16(int32_t v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
// The shift goes through uint32_t so that a negative value gives its plain high half: -4 becomes
// FC FF FF FF.
std::string le32(int32_t v) { return le16(v & 0xFFFF) + le16(int32_t(uint32_t(v) >> 16)); }

// A script of header length H whose header words after H are given.
std::string header_bytes(int32_t H, const std::vector<int32_t>& words16) {
  std::string b = le16(H);
  for (int32_t w : words16) b += le16(w);
  // Fills the fields not given with zeros up to H, but keeps at least the two bytes of H itself.
  // For H 32 and three words that is 8 bytes of fields and 24 zeros.
  b.resize(size_t(std::max<int32_t>(H, 2)), '\0');
  return b;
}

std::string code16() { return le16(2) + le16(0) + le16(0); }          // do() in 16-bit words
std::string code32() { return le32(2) + le32(0) + le32(0); }

// Owns the result, which is null when the header is refused. The code is not judged here:
// load_script_code_bytes does that afterwards, from the same bytes. The default id 5 is the one
// that the expected messages name.
std::unique_ptr<ScriptData> read(const std::string& bytes, int32_t id = 5) {
  return std::unique_ptr<ScriptData>(read_script_data_bytes(bytes, id));
}

}  // namespace

TEST(ScriptFiles, HeaderFailuresAreReportedExactly) {
  ScriptEnv env;
  struct Case { const char* what; std::string bytes; std::string message; };
  const std::string v3_32 = [] {
    std::string b = header_bytes(32, {0, 0, 3});
    return b;
  }();
  // Overwrites a field in a copy without changing the length, so the offsets of the other fields
  // still hold.
  auto with = [](std::string b, size_t at, const std::string& field) {
    b.replace(at, field.size(), field);
    return b;
  };
  // A file needs at least 10 bytes, so the H 3 case adds 8 zeros to get past that check. The table
  // cases have 44 bytes, 32 of header and 12 of code: four table words from byte 32 would end at
  // 48, and a table at 28 would begin inside the header.
  const Case cases[] = {
      {"9 bytes", std::string(9, '\x08'), "script 5 corrupt (too short: 9 bytes)"},
      {"H 3", header_bytes(3, {}) + std::string(8, '\0'), "script 5 is corrupt (header length 3)"},
      {"version 0, H 12", header_bytes(12, {0, 0, 0}) + code16(),
       "script 5 seems to be corrupt; invalid version 0 with header size 12"},
      {"version -1", header_bytes(8, {0, 0, -1}) + code16(),
       "script 5 seems to be corrupt; invalid version -1 with header size 8"},
      {"version 4", header_bytes(8, {0, 0, 4}) + code32(),
       "script 5 is in an unsupported format. Try using an up-to-date QUENDARO version."},
      {"unaligned table", with(v3_32, 8, le32(34)) + code32(),
       "script 5 corrupt: unaligned string table"},
      {"overlong table", with(with(v3_32, 8, le32(32)), 18, le32(4)) + code32(),
       "Script 5 corrupt; bad string table offset/size"},
      {"table before the code", with(v3_32, 8, le32(28)) + code32(),
       "Script 5 corrupt; bad string table offset/size"},
      {"name-table offset", with(v3_32, 24, le32(3)) + code32(),
       "Script 5 corrupt; bad variable-name table offset"},
      {"nesting 5", with(v3_32, 14, le16(5)) + code32(),
       "Corrupt or unsupported script data with nestdepth=5; should be impossible"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(read(c.bytes), nullptr) << c.what;
    EXPECT_TRUE(log.contains("Scripterr(errlvl=7 corrupt data):  " + c.message)) << c.what
                                                                                  << log.text();
  }
}

TEST(ScriptFiles, HeaderFieldsByLength) {
  ScriptEnv env;
  LogCapture log;
  // H = 4: unknown argument count, version 0.
  auto s = read(header_bytes(4, {3}) + code16() + le16(0));
  ASSERT_NE(s, nullptr);
  // 999 stands for an unknown count, as a header of 4 bytes ends after the locals.
  EXPECT_EQ(s->args, 999);
  EXPECT_EQ(s->locals, 3);
  EXPECT_EQ(s->format_version, 0);
  EXPECT_EQ(s->code_size, 4);
  EXPECT_TRUE(load_script_code_bytes(*s, header_bytes(4, {3}) + code16() + le16(0)));
  // Version 0 with H 8 loads; an odd trailing byte is not read.
  const std::string v0 = header_bytes(8, {300, 9, 0}) + code16() + "\x01";
  s = read(v0);
  ASSERT_NE(s, nullptr);
  // The 300 locals of the header are cut to the limit of 256.
  EXPECT_EQ(s->locals, 256);
  EXPECT_EQ(s->args, 9);
  // Seven bytes follow the header, three and a half words, and the size is rounded up to 4. The
  // fourth word stays 0, as checked below, instead of taking the odd byte 1.
  EXPECT_EQ(s->code_size, 4);
  EXPECT_TRUE(load_script_code_bytes(*s, v0));
  EXPECT_EQ(s->code[3], 0);
  // H = 10 reads the table offset as an int16; H = 11 has no table.
  std::string h10 = header_bytes(10, {1, 1, 1, 10}) + code32();
  s = read(h10);
  ASSERT_NE(s, nullptr);
  // The table position counts from the end of the header, so byte 10 becomes 0. This header has no
  // room for a table size, so the table runs to the end of the file: 12 bytes, or three 32-bit
  // words.
  EXPECT_EQ(s->strtable, 0);
  EXPECT_EQ(s->strtable_len, 3);
  s = read(header_bytes(11, {1, 1, 1, 11}) + code32() + "\0", 5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->strtable_len, 0);
  // A file of exactly 10 bytes passes the length check.
  s = read(header_bytes(4, {0}) + code16());
  EXPECT_NE(s, nullptr);
  // Code that does not start with do() is refused.
  const std::string notdo = header_bytes(8, {0, 0, 1}) + le32(5) + le32(6) + le32(0);
  s = read(notdo);
  // The header is in order, so reading works; the first code word is checked when the code is
  // loaded.
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(load_script_code_bytes(*s, notdo));
  EXPECT_TRUE(log.contains("Script 5 corrupt; does not start with do()"));
}

TEST(ScriptFiles, CodeThatPointsOutsideItselfIsRefused) {
  ScriptEnv env;
  LogCapture log;
  struct Case { const char* what; std::vector<int32_t> words; int32_t locals; };
  // A do() node is its kind, its id, an argument count and the arguments' positions, counted in
  // words from the start of the code. In the last two cases position 4 holds the child: local 3
  // where the script has 2, and a nonlocal whose 256 + 1 names level 1 in a script without
  // nesting.
  const Case cases[] = {
      {"argument past the end", {2, 0, 1, 99}, 0},
      {"negative argument", {2, 0, 1, -4}, 0},
      // The check itself must not overflow on the largest index.
      {"argument at INT32_MAX", {2, 0, 1, 2147483647}, 0},
      {"argument count past the end", {2, 0, 50}, 0},
      {"local beyond the locals", {2, 0, 1, 4, 4, 3}, 2},
      {"nonlocal level beyond the nesting", {2, 0, 1, 4, 8, 256 + 1}, 0},
  };
  for (const Case& c : cases) {
    std::string bytes = header_bytes(8, {c.locals, 0, 3});
    for (int32_t w : c.words) bytes += le32(w);
    auto s = read(bytes);
    ASSERT_NE(s, nullptr) << c.what;
    EXPECT_FALSE(load_script_code_bytes(*s, bytes)) << c.what;
  }
  EXPECT_EQ(log.count("Scripterr(errlvl=7 corrupt data):  Script 5 corrupt; "), 6);
  EXPECT_TRUE(log.contains("Script 5 corrupt; argument node 2147483647 at node 0"));
}

TEST(ScriptFiles, StringsStayInsideTheirTable) {
  ScriptEnv env;
  LogCapture log;
  ScriptSource src;
  src.strings = {"hello", "", "abcd"};
  const std::string bytes = fixtures::script_file_bytes(src);
  auto s = read(bytes);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(load_script_code_bytes(*s, bytes));
  const std::vector<int32_t> at = fixtures::script_string_offsets(src.strings);
  EXPECT_EQ(read_script_string(*s, at[0]), "hello");
  // An empty string and a refused offset both give "", so the count on the next line tells them
  // apart.
  EXPECT_EQ(read_script_string(*s, at[1]), "");
  EXPECT_EQ(log.count("illegal string offset"), 0);
  EXPECT_EQ(read_script_string(*s, at[2]), "abcd");
  EXPECT_EQ(read_script_string(*s, -1), "");
  EXPECT_EQ(read_script_string(*s, 1000), "");
  EXPECT_EQ(log.count("script corrupt: illegal string offset"), 2);
  const int32_t negative[2] = {-5, 0};
  EXPECT_EQ(read_string32(negative, 2), "");
  EXPECT_TRUE(log.contains("Corrupt data: read invalid 32b string with negative length"));
}

TEST(ScriptFiles, ArchiveHeaderLump) {
  fixtures::TempDir dir{"qnd_ql"};
  LogCapture log;
  struct Case { std::string text; int32_t valid; std::string compiler, library; int32_t a, q, m; };
  // Commas and line ends separate the fields alike, and a recognised header has valid set to -1.
  // In the third text the byte after the leading word is A, which shows up as its character code
  // 65 before the rest; the missing fields stay empty or 0.
  const Case cases[] = {
      {"Quillcrafter\r\n3.1.0,1,3U 2024,3,600\r\n", -1, "3.1.0", "3U 2024", 1, 3, 600},
      {"Quillcrafter\n2.0\n1\nlib\n2\n7\n", -1, "2.0", "lib", 1, 2, 7},
      {std::string("QuillcrafterA rest") + "\n", -1, "65rest", "", 0, 0, 0},
      {"Something else\n", 0, "", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    fixtures::write_file_bytes(dir.at("ql"), c.text);
    QLPHeader h;
    load_qlp_header(dir.at("ql"), h);
    EXPECT_EQ(h.valid, c.valid) << c.text;
    EXPECT_EQ(h.compiler_version, c.compiler) << c.text;
    EXPECT_EQ(h.scripts_version, c.library) << c.text;
    EXPECT_EQ(h.archive_format, c.a);
    EXPECT_EQ(h.qlz_format, c.q);
    EXPECT_EQ(h.max_function, c.m);
  }
  EXPECT_TRUE(log.contains("load_qlp_header: bad header 'Something else'"));
  QLPHeader h;
  load_qlp_header(dir.at("missing"), h);
  EXPECT_TRUE(log.contains("load_qlp_header: Could not open " + dir.at("missing")));
}

TEST(ScriptFiles, NamesTriggersAndCommandNames) {
  fixtures::ScriptSet set;
  ScriptSource a;
  a.id = 3;
  a.name = std::string(40, 'x');
  set.scripts.push_back(a);
  set.triggers = {{"found", 3}, {"lost", 0}};
  set.command_names = {{0, "nothing"}, {14, "oldcmd"}};
  ScriptEnv env(set);
  LogCapture log;
  EXPECT_EQ(scriptname(3), std::string(36, 'x'));
  EXPECT_EQ(scriptname(0), "[none]");
  // Trigger ids start at 16384 and index the trigger list: 16385 is the second entry, which has no
  // script and so shows its own name in brackets.
  EXPECT_EQ(scriptname(16385), "[lost]");
  EXPECT_EQ(scriptname(77), "[id 77]");
  EXPECT_EQ(script_id_of_trigger(16384, true), 3);
  EXPECT_EQ(script_id_of_trigger(16386, true), 16386);   // one past the table
  EXPECT_EQ(script_id_of_trigger(16385, false), 0);
  // The second argument turns the report on. The quiet call has to come first, since the log keeps
  // what the next call writes.
  EXPECT_FALSE(log.contains("Tried to use script"));
  EXPECT_EQ(script_id_of_trigger(16385, true), 0);
  EXPECT_TRUE(log.contains("Tried to use script 'lost' but none with that name."));
  EXPECT_EQ(commandname(0), "nothing");
  // The game's list lacks this id, so the built-in name is used; 92 and 500 have neither and fall
  // back to "cmd" and the id.
  EXPECT_EQ(commandname(1), "wait");
  EXPECT_EQ(commandname(14), "oldcmd");
  EXPECT_EQ(commandname(92), "cmd92");
  EXPECT_EQ(commandname(500), "cmd500");
}

TEST(ScriptFiles, UnsupportedCommandsReportAndGiveZero) {
  ScriptEnv env;
  LogCapture log;
  for (int32_t id : {14, 816, -1, 771}) {
    // Starts from a value other than 0, so that the check below shows that the command reset the
    // result.
    command_result = 9;
    run_builtin_command(id);
    EXPECT_EQ(command_result, 0);
    EXPECT_TRUE(log.contains("Scripterr(errlvl=7 corrupt data):  Unsupported script command " +
                             std::to_string(id) + " cmd" + std::to_string(id) +
                             ". Try downloading the latest version of the QUENDARO."))
        << id;
  }
}

TEST(ScriptFiles, SourceFileTable) {
  fixtures::ScriptSet set;
  // A file key, in upper or lower case, opens an entry, and the pairs after it on the line fill
  // that entry. The stray pair comes before any entry and is reported, and the line without an
  // equals sign adds none.
  set.srcfiles = "stray=1\nfile=a.qc,lump=a.lump,offset=10,length=20\nFILE=b.qc\nnoequals\n";
  ScriptEnv env(set);
  LogCapture log;
  read_srcfiles_txt();
  ASSERT_EQ(script_source_files.size(), 2u);
  EXPECT_EQ(script_source_files[0].filename, "a.qc");
  EXPECT_EQ(script_source_files[0].lumpname, "a.lump");
  EXPECT_EQ(script_source_files[0].offset, 10);
  EXPECT_EQ(script_source_files[0].length, 20);
  EXPECT_EQ(script_source_files[1].filename, "b.qc");
  EXPECT_EQ(script_source_files[1].offset, -1);
  EXPECT_TRUE(log.contains("unexpected line in srcfiles.txt: stray=1"));
}
