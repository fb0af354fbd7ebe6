#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "command_outcome.h"
#include "headless/commands.h"
#include "headless/rerun.h"
#include "platform/pc.h"
#include "png_reading.h"
#include "trace/recorder.h"

namespace vantimor::headless {
namespace {

using testing::Outcome;
using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

// The session of the window test: x, mode 7, f, +, Enter, mode 12, Esc (the
// menu then acts on it and ends), as `run` traces it.
const char* sessionKeys = "0.1 x\n0.2 3\n0.5 f\n0.6 +\n0.8 enter\n0.9 7\n1.2 esc\n";

Lines recorded(const std::string& keys, RunArguments arguments = {}) {
    arguments.keys = "-";
    arguments.trace = "-";
    const Outcome o = testing::runCommandOn(runCommand, arguments, keys);
    EXPECT_EQ(o.status, 0) << o.errors;
    return o.lines();
}

std::string joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

Outcome rerun(const std::string& trace, RerunArguments arguments = {}) {
    arguments.file = "-";
    return testing::runCommandOn(rerunCommand, arguments, trace);
}

Outcome rerunTraced(const std::string& trace) {
    RerunArguments arguments;
    arguments.trace = "-";
    return rerun(trace, arguments);
}

std::string op(const std::string& line) {
    const Json j = Json::parse(line);
    return j.contains("op") ? j["op"].get<std::string>() : "";
}

// The index of the first line from `from` on with that operation.
std::size_t find(const Lines& lines, const std::string& name, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (op(lines[i]) == name) return i;
    ADD_FAILURE() << "no " << name << " in the trace";
    return 0;
}

TEST(Rerun, SessionMatches) {
    const Lines trace = recorded(sessionKeys);
    const Outcome o = rerunTraced(joined(trace));
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.errors, "");
    EXPECT_EQ(o.lines(), trace);  // what ran is what the trace holds, line for line
}

// The three ways a session ends: a quit key, the input ended at the menu, and
// stopped at a retrace (--until, a closed window).
TEST(Rerun, EveryEnd) {
    RunArguments stopped;
    stopped.until = "0.4";
    for (const Lines& trace : {recorded("0.1 0\n"), recorded(""), recorded("0.1 7\n", stopped)}) {
        const Outcome o = rerunTraced(joined(trace));
        EXPECT_EQ(o.status, 0) << o.errors;
        EXPECT_EQ(o.lines(), trace);
    }
}

// A window's trace: each retrace at its host time. The rerun keeps the times.
TEST(Rerun, HostTimes) {
    Lines trace = recorded("0.1 7\n0.5 0\n");
    double time = 0;
    for (std::string& line : trace) {
        if (op(line) != "waitVerticalRetrace") continue;
        time += 0.02;
        Json j = Json::parse(line);
        j["time"] = time;
        line = j.dump();
    }
    const Outcome o = rerunTraced(joined(trace));
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.lines(), trace);

    trace[find(trace, "waitVerticalRetrace", find(trace, "tileFill"))] = R"({"op":"waitVerticalRetrace","time":0.001})";
    const Outcome back = rerun(joined(trace));
    EXPECT_EQ(back.status, 2);
    EXPECT_NE(back.errors.find("before the one before"), std::string::npos) << back.errors;
}

// Captures as `run` takes them, the rerun's trace naming each.
TEST(Rerun, Captures) {
    testing::TemporaryFolder folder;
    RerunArguments arguments;
    arguments.frames = (folder.path() / "frames").string();
    arguments.trace = "-";
    const Outcome o = rerun(joined(recorded("0.1 7\n0.3 0\n")), arguments);
    EXPECT_EQ(o.status, 0) << o.errors;
    int captures = 0;
    for (const std::string& line : o.lines()) captures += line.rfind(R"({"capture":")", 0) == 0;
    // The menu's wait, 0.1 s to 0.3 s at 59.94 Hz, the menu's last wait, the end.
    EXPECT_GE(captures, 13);
    EXPECT_LE(captures, 16);
    const testing::PngPicture last = testing::readPng(folder.path() / "frames" / testing::captureFileName(captures));
    ASSERT_TRUE(last.ok);
    EXPECT_EQ(last.width, 720);  // back in the text mode
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "frames" / testing::captureFileName(captures + 1)));
}

// An edit of one call line: rerun stops at that line with exit status 1.
struct Edit {
    const char* name;
    const char* call;  // the first such line after the first tileFill is edited
    void (*apply)(Lines& lines, std::size_t at);
};

void editArgument(Lines& lines, std::size_t at, std::size_t index, const Json& value) {
    Json j = Json::parse(lines[at]);
    j["args"][index] = value;
    lines[at] = j.dump();
}

void nudge(Lines& lines, std::size_t at) {  // the next double up: bit for bit
    const double v = Json::parse(lines[at])["args"][0].get<double>();
    editArgument(lines, at, 0, std::nextafter(v, 10.0));
}

const Edit edits[] = {
    {"real", "drawLine", nudge},
    {"colour", "drawLineTo", [](Lines& l, std::size_t at) { editArgument(l, at, 2, 3); }},
    {"tile", "tileFill", [](Lines& l, std::size_t at) { editArgument(l, at, 2, "00"); }},
    {"mode", "setDisplayMode", [](Lines& l, std::size_t at) { editArgument(l, at, 0, 11); }},
    {"text", "printLine", [](Lines& l, std::size_t at) { editArgument(l, at, 0, "?"); }},
    {"whole_as_real", "readPixel", [](Lines& l, std::size_t at) { editArgument(l, at, 0, -2.0); }},
    {"pixel_result", "readPixel",
     [](Lines& l, std::size_t at) {
         Json j = Json::parse(l[at]);
         j["result"] = j["result"].get<int>() + 1;
         l[at] = j.dump();
     }},
    {"drop_line", "drawLine", [](Lines& l, std::size_t at) { l.erase(l.begin() + static_cast<long>(at)); }},
    {"drop_clock", "secondsSinceMidnight", [](Lines& l, std::size_t at) { l.erase(l.begin() + static_cast<long>(at)); }},
    {"drop_key", "readKeyNow", [](Lines& l, std::size_t at) { l.erase(l.begin() + static_cast<long>(at)); }},
    {"swap_lines", "drawLine", [](Lines& l, std::size_t at) { std::swap(l[at], l[at + 1]); }},
    {"swap_clock", "secondsSinceMidnight", [](Lines& l, std::size_t at) { std::swap(l[at], l[at + 1]); }},
};

class EditedTrace : public ::testing::TestWithParam<Edit> {};

TEST_P(EditedTrace, StopsAtTheLine) {
    const Lines trace = recorded(sessionKeys);
    Lines edited = trace;
    const std::size_t at = find(trace, GetParam().call, find(trace, "tileFill"));
    GetParam().apply(edited, at);
    const Outcome o = rerun(joined(edited));
    EXPECT_EQ(o.status, 1);
    const std::string line = "standard input:" + std::to_string(at + 1) + ": ";
    EXPECT_EQ(o.errors.rfind("vantimor-headless: " + line, 0), 0u) << o.errors;
}

INSTANTIATE_TEST_SUITE_P(Rerun, EditedTrace, ::testing::ValuesIn(edits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rerun, DifferenceMessage) {
    Lines trace = recorded(sessionKeys);
    const std::size_t at = find(trace, "drawLineTo", find(trace, "tileFill"));
    const std::string held = trace[at];
    editArgument(trace, at, 2, 3);
    const Outcome o = rerun(joined(trace));
    EXPECT_NE(o.errors.find("the trace holds " + trace[at] + ", the program called " + held), std::string::npos)
        << o.errors;
}

// The end of the trace against the end of the program.
TEST(Rerun, Ends) {
    const Lines trace = recorded("0.1 0\n");
    Lines otherStatus = trace;
    otherStatus.back() = R"({"exit":1})";
    Outcome o = rerun(joined(otherStatus));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.errors.find(":" + std::to_string(trace.size()) + ": the program ended with exit status 0"),
              std::string::npos) << o.errors;

    Lines fatal = trace;  // the trace says the menu's first call raised an error
    fatal.insert(fatal.begin() + 1, R"({"fatal":"Illegal function call"})");
    o = rerun(joined(fatal));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.errors.find("standard input:2: the trace holds {\"fatal\""), std::string::npos) << o.errors;

    Lines early = trace;  // the program ends where the trace goes on
    early.insert(early.end() - 1, R"({"op":"clearScreen"})");
    o = rerun(joined(early));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.errors.find("the program ended (exit status 0), the trace holds {\"op\":\"clearScreen\"}"),
              std::string::npos) << o.errors;
}

// Traces that are none: refused with the line named and exit status 2;
// on the first line before anything runs.
struct NotATrace {
    const char* name;
    std::string text;
    int line;
    bool later = false;  // found as the run goes
    const char* says = "";  // a part of the message, where it matters
};

const std::string menuStart = R"({"op":"setDisplayMode","args":[0]})" "\n";

const NotATrace notTraces[] = {
    {"text", "hello\n", 1},
    {"json_array", "[1,2]\n", 1},
    {"no_op", R"({"args":[0]})" "\n", 1},
    {"unknown_call", R"({"op":"beep"})" "\n", 1},
    {"argument_kind", R"({"op":"setDisplayMode","args":["0"]})" "\n", 1},
    {"argument_count", R"({"op":"setDisplayMode"})" "\n", 1},
    {"result_kind", R"({"op":"readKeyNow","result":5})" "\n", 1},
    {"missing_result", R"({"op":"secondsSinceMidnight"})" "\n", 1},
    {"missing_key", R"({"op":"readKeyNow"})" "\n", 1},
    {"not_single", R"({"op":"secondsSinceMidnight","result":0.1})" "\n", 1},
    {"two_keys", R"({"op":"readKeyWait","result":"ab"})" "\n", 1},
    {"result_of_nothing", R"({"op":"clearScreen","result":0})" "\n", 1},
    {"bad_exit", R"({"exit":"0"})" "\n", 1},
    {"bad_time", R"({"op":"waitVerticalRetrace","time":-1})" "\n", 1},
    {"long_line", std::string(70000, ' ') + "{}\n", 1},
    {"long_line_unended", std::string(std::size_t{1} << 20, 'x'), 1},
    // Nested deeper than a recursive quote could take: within the line limit,
    // and beyond it.
    {"deep_result", R"({"op":"readKeyNow","result":)" + std::string(30000, '[') + std::string(30000, ']') + "}\n", 1},
    {"deep_result_long", R"({"op":"readKeyNow","result":)" + std::string(100000, '[') + std::string(100000, ']') + "}\n",
     1},
    {"deep_exit", menuStart + R"({"exit":)" + std::string(30000, '{') + "\n", 2, true},
    {"raw_bytes", "\x1b[2J\xEF\xBB\xBF{\"op\":\"\x01\"}\n", 1},
    {"blank_then_bad", "\n\n{\n", 3},
    {"later_line", menuStart + "{\"op\":\n", 2, true},
    {"no_exit", menuStart, 1, true},
    {"truncated", menuStart + R"({"op":"setTextSize","args":[80,)", 2, true},
    // What the reader would have taken for less, or for no bound.
    {"nul_ends_nothing", menuStart.substr(0, menuStart.size() - 1) + std::string(1, '\0') + "x\n", 1, false,
     "not valid JSON: a NUL byte at byte 35"},
    {"nul_in_text", menuStart + std::string(R"({"op":"printLine","args":[")") + '\0' + "\"]}\n", 2, true,
     "not valid JSON: a NUL byte at byte 28"},
    {"member_twice", R"({"op":"setDisplayMode","args":[0],"op":"clearScreen"})" "\n", 1, false,
     "the member \"op\" is given twice"},
    {"time_far", R"({"op":"waitVerticalRetrace","time":1e15})" "\n", 1, false,
     "the retrace's \"time\" is more than 1000000000 seconds"},
    {"time_just_beyond", R"({"op":"waitVerticalRetrace","time":1000000000.0000002})" "\n", 1, false,
     "is more than 1000000000 seconds"},
};

class NotTrace : public ::testing::TestWithParam<NotATrace> {};

const std::string printable = [] {
    std::string s;
    for (char c = ' '; c < 0x7f; ++c) s += c;
    return s;
}();

TEST_P(NotTrace, Refused) {
    testing::TemporaryFolder folder;
    RerunArguments arguments;
    arguments.trace = (folder.path() / "out.jsonl").string();
    arguments.frames = (folder.path() / "frames").string();
    const Outcome o = rerun(GetParam().text, arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.errors.rfind("vantimor-headless: standard input:" + std::to_string(GetParam().line) + ": ", 0), 0u)
        << o.errors;
    EXPECT_NE(o.errors.find(GetParam().says), std::string::npos) << o.errors;
    // One short line of printable characters, whatever the input.
    EXPECT_LT(o.errors.size(), 400u) << o.errors;
    EXPECT_EQ(o.errors.find_first_not_of(printable), o.errors.size() - 1) << o.errors;
    EXPECT_FALSE(std::filesystem::exists(arguments.trace));  // nothing half-written
    if (!GetParam().later) {
        EXPECT_FALSE(std::filesystem::exists(arguments.frames));
    }
}

INSTANTIATE_TEST_SUITE_P(Rerun, NotTrace, ::testing::ValuesIn(notTraces),
                         [](const auto& info) { return std::string(info.param.name); });

// In a file, what follows the exit line is read and refused; from standard
// input (which may never end) nothing after the exit line is read.
TEST(Rerun, LineAfterExit) {
    testing::TemporaryFolder folder;
    for (const std::string& after : {std::string(R"({"exit":0})"), std::string(1, '\0') + R"({"exit":1})"}) {
        Lines trace = recorded("0.1 0\n");
        trace.push_back(after);
        RerunArguments arguments;
        arguments.file = (folder.path() / "after.jsonl").string();
        std::ofstream(arguments.file, std::ios::binary) << joined(trace);
        const Outcome o = testing::runCommandOn(rerunCommand, arguments, "");
        EXPECT_EQ(o.status, 2);
        const std::string says = after[0] == '\0' ? "not valid JSON: a NUL byte" : "a line after the exit line";
        EXPECT_NE(o.errors.find(":" + std::to_string(trace.size()) + ": " + says), std::string::npos) << o.errors;

        const std::string unread = after + "\n";
        std::istringstream in(joined(Lines(trace.begin(), trace.end() - 1)) + unread);
        std::ostringstream out, errors;
        arguments.file = "-";
        EXPECT_EQ(rerunCommand(arguments, {in, out, errors}), 0) << errors.str();
        std::string rest(unread.size(), ' ');
        EXPECT_TRUE(in.read(rest.data(), static_cast<std::streamsize>(rest.size()))) << "read past the exit line";
        EXPECT_EQ(rest, unread);
    }
}

TEST(Rerun, BadFiles) {
    testing::TemporaryFolder folder;
    const auto status = [](const std::string& file) {
        RerunArguments arguments;
        arguments.file = file;
        return testing::runCommandOn(rerunCommand, arguments, "");
    };
    const Outcome missing = status((folder.path() / "none.jsonl").string());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.errors.find("cannot read the trace"), std::string::npos) << missing.errors;
    EXPECT_EQ(status(folder.path().string()).status, 2);
    std::ofstream((folder.path() / "empty.jsonl").string()).close();
    const Outcome empty = status((folder.path() / "empty.jsonl").string());
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.errors.find("is empty"), std::string::npos) << empty.errors;
}

// The recorded sessions kept with the sources: a change to what the program
// calls shows here as a difference. After a change meant to do that, record
// them again: session_run.jsonl by `vantimor-headless run --keys
// session_run.keys --trace session_run.jsonl`, session_window.jsonl by
// `vantimor --trace` (x, 7, f, +, 3, 0 typed in the window).
class RecordedSession : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordedSession, RerunsExactly) {
    RerunArguments arguments;
    arguments.file = std::string(VANTIMOR_SOURCE_DIR) + "/tests/data/" + GetParam();
    arguments.trace = "-";
    const Outcome o = testing::runCommandOn(rerunCommand, arguments, "");
    EXPECT_EQ(o.status, 0) << o.errors;
    EXPECT_EQ(o.errors, "");
    std::ifstream file(arguments.file);
    std::stringstream whole;
    whole << file.rdbuf();
    EXPECT_EQ(o.out, whole.str());
}

INSTANTIATE_TEST_SUITE_P(Rerun, RecordedSession, ::testing::Values("session_run.jsonl", "session_window.jsonl"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace vantimor::headless

namespace vantimor::headless {
namespace {

// The check under any program, here one that raises an error: a trace of it
// (recorded as the hosts record) matches it, fatal line and all.
using Program = std::function<void(Display&, Console&)>;

std::string traceOf(const Program& program) {
    std::ostringstream out;
    NullHost host;
    EmulatedPc pc(host);
    trace::TraceRecorder recorder(pc, pc, out);
    const int status = runProgram(pc, recorder, recorder, program,
                                  [&](const PcFault& fault) { recorder.noteFatal(fault.message); });
    recorder.noteExit(status);
    return out.str();
}

// The program's status, or the line of the difference as a negative number.
int checked(const std::string& trace, const Program& program) {
    std::istringstream in(trace);
    std::ostringstream errors;
    TraceSource source(in, true);
    RerunHost host(nullptr, errors);
    EmulatedPc pc(host);
    TraceCheck check(pc, host, source);
    try {
        int status = runProgram(pc, check, check, program);
        check.finish(status);
        return status;
    } catch (const RerunDifference& e) {
        return -e.line;
    }
}

TEST(TraceCheck, Faults) {
    const Program faulting = [](Display& d, Console& c) {
        c.secondsSinceMidnight();
        d.setDisplayMode(13);  // no such mode: the fatal error report
    };
    const Program pixelInText = [](Display& d, Console&) { d.readPixel(Number(0), Number(0)); };
    const Program fine = [](Display& d, Console& c) {
        d.setDisplayMode(12);
        c.secondsSinceMidnight();
    };
    const std::string faultTrace = traceOf(faulting);
    ASSERT_NE(faultTrace.find(R"({"fatal":"Illegal function call"})"), std::string::npos) << faultTrace;
    EXPECT_EQ(checked(faultTrace, faulting), 1);
    EXPECT_EQ(checked(traceOf(pixelInText), pixelInText), 1);

    // An error where the trace has none, and none where it has one.
    const std::string fineTrace = traceOf(fine);
    EXPECT_EQ(checked(fineTrace, fine), 0);
    std::string otherMode = fineTrace;
    otherMode.replace(otherMode.find("[12]"), 4, "[13]");
    EXPECT_EQ(checked(otherMode, [](Display& d, Console& c) {
        d.setDisplayMode(13);
        c.secondsSinceMidnight();
    }), -2);  // the fault came, the trace goes on with secondsSinceMidnight
    std::string noFault = faultTrace;
    noFault.replace(noFault.find("[13]"), 4, "[12]");
    EXPECT_EQ(checked(noFault, [](Display& d, Console& c) {
        c.secondsSinceMidnight();
        d.setDisplayMode(12);
    }), -3);  // the program ended, the trace holds the fatal line
}

}  // namespace
}  // namespace vantimor::headless
