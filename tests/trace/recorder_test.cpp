#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "hosts/null_host.h"
#include "trace/reader.h"
#include "trace/recorder.h"

namespace vantimor::trace {
namespace {


std::string dumped(const TraceJson& j) { return j.dump(); }

TEST(TraceNumber, Kinds) {
    EXPECT_EQ(dumped(traceNumber(Number(3))), "3");
    EXPECT_EQ(dumped(traceNumber(Number(-32768))), "-32768");
    EXPECT_EQ(dumped(traceNumber(Number(2.0f))), "2.0");
    EXPECT_EQ(dumped(traceNumber(Number(0.0f))), "0.0");
    EXPECT_EQ(dumped(traceNumber(Number::real(-0.0))), "-0.0");
    EXPECT_EQ(dumped(traceNumber(Number(-0.25f))), "-0.25");
    EXPECT_EQ(dumped(traceNumber(Number::whole(1e18))), "1000000000000000000");
    EXPECT_EQ(dumped(traceNumber(Number::real(1e300))), "1e+300");
}

TEST(TraceNumber, RoundTrip) {
    const double values[] = {static_cast<float>(1.0322580337524414), 0.1, 1.0 / 3, 0.05f, 1e-30f,
                             -1e30, 16777216.0f, 5e-324, 1.7976931348623157e308, -123456.789f};
    for (const double v : values) {
        const std::string text = dumped(traceNumber(Number::real(v)));
        EXPECT_EQ(TraceJson::parse(text).get<double>(), v) << text;
        EXPECT_TRUE(TraceJson::parse(text).is_number_float()) << text;
    }
    const std::string negativeZero = dumped(traceNumber(Number::real(-0.0)));
    EXPECT_TRUE(std::signbit(TraceJson::parse(negativeZero).get<double>()));
}

TEST(TraceText, CodePoints) {
    EXPECT_EQ(dumped(traceText(std::string("\0H", 2))), "\"\\u0000H\"");
    EXPECT_EQ(dumped(traceText("\x1b")), "\"\\u001b\"");
    EXPECT_EQ(dumped(traceText("\r\t")), "\"\\r\\t\"");
    EXPECT_EQ(dumped(traceText("\xe9")), "\"\xc3\xa9\"");  // U+00E9
    EXPECT_EQ(dumped(traceText("\xff")), "\"\xc3\xbf\"");
    EXPECT_EQ(dumped(traceText("")), "\"\"");
}

TEST(TraceText, RoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string json = dumped(traceText(all));
    const std::string back = TraceJson::parse(json).get<std::string>();
    EXPECT_EQ(utf8ToLatin1(back), all);
}

TEST(TraceTile, Hex) {
    EXPECT_EQ(tileHex(std::string("\x01\0\0\0\0\0\0\0", 8)), "0100000000000000");
    EXPECT_EQ(tileHex("\xab\xcd\xef"), "abcdef");
    EXPECT_EQ(tileHex(""), "");
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(hexToBytes(tileHex(all)), all);
}

// A call's line is put together without the JSON library's values; each
// argument and result reads as that library writes it.
TEST(TraceAppend, AsTheLibraryWrites) {
    const auto appended = [](auto write) {
        std::string out;
        write(out);
        return out;
    };
    const Number numbers[] = {Number(0), Number(-32768), Number(2.0f), Number(-0.25f), Number::real(-0.0),
                              Number::real(0.0), Number::whole(1e18), Number::whole(-9223372036854775808.0),
                              Number::whole(1.5e19), Number::whole(2e19), Number::whole(0.5), Number::real(1e300),
                              Number::real(1e-5), Number::real(123456789012345680000.0), Number::real(5e-324),
                              Number::real(1e15), Number::real(1e16), Number::real(std::nan("")),
                              Number::real(-HUGE_VAL), Number(static_cast<float>(1.0322580337524414))};
    for (const Number n : numbers) {
        EXPECT_EQ(appended([&](std::string& out) { traceAppend(out, 'n', n); }), traceNumber(n).dump()) << n.value;
        const auto f = static_cast<float>(n.value);
        EXPECT_EQ(appended([&](std::string& out) { traceAppendResult(out, f); }), TraceJson(static_cast<double>(f)).dump()) << f;
    }
    for (const int i : {0, -1, 15, 2147483647, -2147483647 - 1}) {
        EXPECT_EQ(appended([&](std::string& out) { traceAppend(out, 'i', i); }), TraceJson(i).dump());
        EXPECT_EQ(appended([&](std::string& out) { traceAppendResult(out, i); }), TraceJson(i).dump());
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const std::string& text : {all, std::string(), std::string("Esc \x1b \"q\" \\")}) {
        EXPECT_EQ(appended([&](std::string& out) { traceAppend(out, 't', text); }), traceArgument('t', text).dump());
        EXPECT_EQ(appended([&](std::string& out) { traceAppend(out, 'x', text); }), traceArgument('x', text).dump());
        EXPECT_EQ(appended([&](std::string& out) { traceAppendResult(out, text); }), traceText(text).dump());
    }
}

// A PC on the virtual host with a recorder in front, the trace kept in lines.
class Recorded : public ::testing::Test {
protected:
    Recorded() : pc_(host_), recorder_(pc_, pc_, out_) {}
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
    int run(const std::function<void(Display&, Console&)>& program) {
        return runProgram(pc_, recorder_, recorder_, program,
                          [&](const PcFault& f) { recorder_.noteFatal(f.message); });
    }

    std::ostringstream out_;
    NullHost host_;
    EmulatedPc pc_;
    TraceRecorder recorder_;
};

TEST_F(Recorded, Calls) {
    const int status = run([](Display& d, Console& c) {
        d.setDisplayMode(12);
        d.setWorldWindow(Number(-4.0f), Number(-4.0f), Number(4.0f), Number(4.0f));
        d.tileFill(Number(0.5f), Number(-0.25f), std::string("\x01\0\0\0\0\0\0\0", 8), 1);
        d.drawLine(Number(-1.0322580337524414f), Number(-1), Number(1), Number(2.5f), 15);
        c.printLine("Esc \x1b");
        c.printNumber(Number(1.5f));
        d.waitVerticalRetrace();
        c.endProgram();
    });
    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {
        R"({"op":"setDisplayMode","args":[12]})",
        R"({"op":"setWorldWindow","args":[-4.0,-4.0,4.0,4.0]})",
        R"({"op":"tileFill","args":[0.5,-0.25,"0100000000000000",1]})",
        R"({"op":"drawLine","args":[-1.0322580337524414,-1,1,2.5,15]})",
        R"({"op":"printLine","args":["Esc \u001b"]})",
        R"({"op":"printNumber","args":[1.5]})",
        R"({"op":"waitVerticalRetrace"})",
        R"({"op":"endProgram"})",
    };
    EXPECT_EQ(lines(), expected);
}

// A host's time on each retrace line (read as the wait begins); none where
// the clock gives none, and on no other line.
TEST_F(Recorded, RetraceTimes) {
    std::vector<std::optional<double>> times = {0.25, std::nullopt, 1.0 / 3};
    std::size_t next = 0;
    recorder_.retraceClock = [&] { return times[next++]; };
    run([](Display& d, Console& c) {
        for (int i = 0; i < 3; ++i) d.waitVerticalRetrace();
        c.secondsSinceMidnight();
    });
    const std::vector<std::string> expected = {
        R"({"op":"waitVerticalRetrace","time":0.25})",
        R"({"op":"waitVerticalRetrace"})",
        R"({"op":"waitVerticalRetrace","time":0.3333333333333333})",
        R"({"op":"secondsSinceMidnight","result":0.0})",
    };
    EXPECT_EQ(lines(), expected);
    // Every reader of traces reads such a line.
    const std::optional<TraceCall> call = parseCallLine(expected[2], 1, [](const CallInfo&) { return true; }, "");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->call, Call::waitVerticalRetrace);
    const TraceLine line = parseTraceLine(expected[2], 1);
    EXPECT_EQ(line.time, 1.0 / 3);
    EXPECT_FALSE(parseTraceLine(R"({"op":"clearScreen","time":1})", 1).time);
}

// Whole lines: each kind, and the results by the call's result kind.
TEST(TraceLine, Kinds) {
    using Kind = TraceLine::Kind;
    EXPECT_EQ(parseTraceLine("  ", 1).kind, Kind::blank);
    EXPECT_EQ(parseTraceLine(R"({"capture":"000001.png","time":0.5})", 1).kind, Kind::capture);
    const TraceLine fatal = parseTraceLine(R"({"fatal":"Illegal function call"})", 1);
    EXPECT_EQ(fatal.kind, Kind::fatal);
    EXPECT_EQ(fatal.fatal, "Illegal function call");
    EXPECT_EQ(parseTraceLine(R"({"exit":1})", 1).exitStatus, 1);
    const TraceLine key = parseTraceLine(R"({"op":"readKeyNow","result":"\u0000H"})", 1);
    ASSERT_TRUE(key.result);
    EXPECT_EQ(std::get<Text>(*key.result), std::string("\0H", 2));
    const TraceLine pixel = parseTraceLine(R"({"op":"readPixel","args":[1,2],"result":-1})", 1);
    ASSERT_TRUE(pixel.result);
    EXPECT_EQ(std::get<Number>(*pixel.result).value, -1);
    EXPECT_FALSE(parseTraceLine(R"({"op":"readPixel","args":[1,2]})", 1).result);
    for (const char* refused : {R"({"op":"readPixel","args":[1,2],"result":1.5})",
                                R"({"op":"readPixel","args":[1,2],"result":4294967296})",
                                R"({"op":"readKeyWait","result":7})", R"({"op":"secondsSinceMidnight","result":"1"})",
                                R"({"op":"readKeyNow","result":"\u0100"})", R"({"op":"setPages","args":[0,0],"result":0})",
                                R"({"exit":-1})", R"({"exit":256})", R"({"fatal":3})", R"({"capture":[]})",
                                R"({"op":"waitVerticalRetrace","time":"1"})"}) {
        try {
            parseTraceLine(refused, 7);
            ADD_FAILURE() << refused << " was read";
        } catch (const LineError& e) {
            EXPECT_EQ(e.line, 7) << refused;
        }
    }
}

// A refused result, time or line of the trace's own quotes the value as the
// line writes it, escaped and short.
TEST(TraceLine, RefusalsQuoteTheLine) {
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {R"({"op":"readPixel","args":[1,2],"result": [1, {"a":"]"}] })",
         R"(the result of readPixel must be an integer, not [1, {"a":"]"}])"},
        {R"({"op":"secondsSinceMidnight","result":"1","result":true})", R"(the member "result" is given twice)"},
        {R"({"op":"secondsSinceMidnight","result":1, "r\u0065sult" :2})", R"(the member "result" is given twice)"},
        {"{\"op\":\"readKeyNow\",\"result\":[\"\xC3\xA9\"]}", R"(the result of readKeyNow must be a string, not ["\xc3\xa9"])"},
        {R"({"op":"waitVerticalRetrace","time":{"s":1}})",
         R"("time" must be a number of seconds, 0 or more, not {"s":1})"},
        {R"({"op":"waitVerticalRetrace","time":-0.5e-3})", R"("time" must be a number of seconds, 0 or more, not -0.5e-3)"},
        {R"({"capture":[1,2]})", R"("capture" must be a file name, not [1,2])"},
        {R"({"fatal":null})", R"("fatal" must be a message, not null)"},
        {R"({"exit":)" + std::string(200, '9') + "}",
         R"("exit" must be an exit status, 0 to 255, not )" + std::string(77, '9') + "..."},
    };
    for (const auto& c : cases) {
        try {
            parseTraceLine(c.line, 2);
            ADD_FAILURE() << "read: " << c.line;
        } catch (const LineError& e) {
            EXPECT_EQ(e.message, c.message) << c.line;
        }
    }
}

// Values nested a million deep where each refusal quotes one: no stack is
// spent on the depth, and the message stays short.
TEST(TraceLine, DeepValuesAreQuotedShort) {
    constexpr std::size_t depth = 1'000'000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    for (const std::string& line : {R"({"op":"readKeyNow","result":)" + deep + "}",
                                    R"({"op":"secondsSinceMidnight","result":)" + deep + "}",
                                    R"({"op":"readPixel","args":[0,0],"result":)" + deep + "}",
                                    R"({"op":"waitVerticalRetrace","time":)" + deep + "}",
                                    R"({"capture":)" + deep + "}", R"({"fatal":)" + deep + "}",
                                    R"({"exit":)" + deep + "}"}) {
        try {
            parseTraceLine(line, 4);
            ADD_FAILURE() << "read: " << line.substr(0, 60);
        } catch (const LineError& e) {
            EXPECT_EQ(e.line, 4);
            EXPECT_LT(e.message.size(), 200u) << e.message;
            EXPECT_NE(e.message.find("[[[..."), std::string::npos) << e.message;
        }
    }
}

TEST_F(Recorded, Results) {
    run([](Display& d, Console& c) {
        d.setDisplayMode(1);
        d.setPixel(Number(3), Number(4), 2);
        EXPECT_EQ(d.readPixel(Number(3), Number(4)), 2);
        EXPECT_EQ(d.readPixel(Number(-2), Number(-2)), -1);
        EXPECT_EQ(c.readKeyNow(), "");
        c.secondsSinceMidnight();
    });
    const std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[2], R"({"op":"readPixel","args":[3,4],"result":2})");
    EXPECT_EQ(l[3], R"({"op":"readPixel","args":[-2,-2],"result":-1})");
    EXPECT_EQ(l[4], R"({"op":"readKeyNow","result":""})");
    EXPECT_EQ(l[5], R"({"op":"secondsSinceMidnight","result":0.0})");
}

TEST_F(Recorded, Inputs) {
    host_.time = 0.06;
    host_.typeAt(0.06, Key{'x', 0});
    host_.typeAt(0.06, Key{0, 72});
    host_.typeAt(2.06, Key{27, 0});
    host_.typeDueKeys(pc_);
    const int status = run([](Display&, Console& c) {
        c.secondsSinceMidnight();
        c.readKeyNow();
        c.readKeyNow();
        c.readKeyWait();  // waits: the time jumps to the Esc
        c.readKeyWait();  // the input has ended
        ADD_FAILURE() << "readKeyWait returned after the input ended";
    });
    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {
        R"({"op":"secondsSinceMidnight","result":0.05000000074505806})",
        R"({"op":"readKeyNow","result":"x"})",
        R"({"op":"readKeyNow","result":"\u0000H"})",
        R"({"op":"readKeyWait","result":"\u001b"})",
        R"({"op":"readKeyWait"})",
    };
    EXPECT_EQ(lines(), expected);
}

TEST_F(Recorded, FaultingCall) {
    const int status = run([](Display& d, Console&) {
        d.setDisplayMode(12);
        d.setDisplayMode(5);  // no such mode
        ADD_FAILURE() << "mode 5 was entered";
    });
    EXPECT_EQ(status, 1);
    const std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1], R"({"op":"setDisplayMode","args":[5]})");
    EXPECT_EQ(l[2], R"({"fatal":"Illegal function call"})");
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0].rfind("Illegal function call in module VANTIMOR at address", 0), 0u);
}

TEST_F(Recorded, FaultingResult) {
    const int status = run([](Display& d, Console&) { d.readPixel(Number(0), Number(0)); });
    EXPECT_EQ(status, 1);
    const std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], R"({"op":"readPixel","args":[0,0]})");
    EXPECT_EQ(l[1], R"({"fatal":"Illegal function call"})");
}

TEST_F(Recorded, FaultFoundEnd) {
    const int status = run([](Display&, Console& c) { c.endProgram(Outcome::faultFound); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(lines(), std::vector<std::string>{R"({"op":"endProgram"})"});
}

TEST_F(Recorded, Notes) {
    recorder_.noteCapture("000003.png", 0.1 + 0.2);
    recorder_.noteFatal("Out of memory");
    recorder_.noteExit(1);
    const std::vector<std::string> expected = {R"({"capture":"000003.png","time":0.30000000000000004})",
                                               R"({"fatal":"Out of memory"})", R"({"exit":1})"};
    EXPECT_EQ(lines(), expected);
}

// The notes' texts are escaped as the calls' are.
TEST_F(Recorded, NotesEscaped) {
    recorder_.noteCapture("a\"b\\c.png", 2.5);
    recorder_.noteFatal("tab\there\nand \x01");
    const std::vector<std::string> expected = {R"({"capture":"a\"b\\c.png","time":2.5})",
                                               R"({"fatal":"tab\there\nand \u0001"})"};
    EXPECT_EQ(lines(), expected);
}

TEST(TraceRecorder, FailingStream) {
    NullHost host;
    EmulatedPc pc(host);
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    TraceRecorder recorder(pc, pc, out);
    EXPECT_THROW(recorder.clearScreen(), OutputError);
}

// Takes every line into its buffer and fails only when flushed.
class FailingFlush final : public std::stringbuf {
    int sync() override { return -1; }
};

TEST(TraceRecorder, FailedFlush) {
    NullHost host;
    EmulatedPc pc(host);
    FailingFlush buffer;
    std::ostream out(&buffer);
    TraceRecorder recorder(pc, pc, out, "t.jsonl");
    recorder.clearScreen();
    try {
        recorder.noteExit(0);
        FAIL() << "no OutputError";
    } catch (const OutputError& e) {
        EXPECT_EQ(e.message.rfind("cannot write the trace t.jsonl", 0), 0u) << e.message;
    }
    EXPECT_EQ(buffer.str(), "{\"op\":\"clearScreen\"}\n{\"exit\":0}\n");
}

}  // namespace
}  // namespace vantimor::trace
