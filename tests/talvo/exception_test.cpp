/*
 * Checks what exceptions say and what gets logged when they are thrown. The first tests cover the
 * message itself: given text, text formatted from a chain of error infos, or the type's name when
 * there is none. The ReportHook tests then call the report and throw functions and read the log
 * back through the fixture, which gives each test its own folder. TALVO_THROW joins the two
 * halves, since it reports the exception with its source location before throwing. The last test
 * covers how the function name in that location is cut from the compiler's signature text.
 */
#include "talvo/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/posix/error.h"
#include "support/core_fixture.h"
#include "talvo/File.h"
#include "talvo/Log.h"

namespace exception_test {

namespace {

// Inherits the constructors and leaves describe alone, so with an empty message what() has to fall
// back to the type's name.
struct DerivedFailure : talvo::Exception {
  using talvo::Exception::Exception;
};

// Replaces the fallback text: with no message given, what() returns what describe writes, here
// "custom 7".
struct CustomDescription : talvo::Exception {
  void describe(char* buffer) const override {
    // describe gets no size argument; message_size is the limit for what it may write, terminator
    // included.
    std::snprintf(buffer, message_size, "custom %d", 7);
  }
};

}  // namespace

namespace sample {

// The test of the throw macro looks for the qualified names of this function and of Holder::fail,
// so renaming either means changing the strings there. They stand outside the unnamed namespace
// because compilers put their own marker for it into the signature.
[[noreturn]] void throw_from_here() { TALVO_THROW(talvo::Exception("thrown")); }

template <class T>
struct Holder {
  [[noreturn]] void fail() const { TALVO_THROW(std::runtime_error("holder")); }
};

}  // namespace sample

TEST(Exception, EmptyMessageGivesDynamicTypeNameAndKeepsIt) {
  DerivedFailure failure("");
  const std::string first = failure.what();
  // Searches for a part only, since the type sits in an unnamed namespace and compilers spell that
  // differently.
  EXPECT_NE(first.find("DerivedFailure"), std::string::npos) << first;
  EXPECT_EQ(first, failure.what());
  EXPECT_EQ(std::string(talvo::Exception().what()), "talvo::Exception");
  // The cast selects the const char* constructor; a null pointer counts as no message.
  EXPECT_EQ(std::string(talvo::Exception(static_cast<const char*>(nullptr)).what()),
            "talvo::Exception");
  EXPECT_EQ(std::string(CustomDescription().what()), "custom 7");
}

TEST(Exception, LongTextKeepsFirst2047Characters) {
  std::string text(3000, 'x');
  // A repeating alphabet shows a shifted or misplaced cut, which a run of equal letters would
  // hide. The last character kept is at index 2046, an 's' (2046 % 26 = 18).
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  const talvo::Exception from_string(text);
  const talvo::Exception from_chars(text.c_str());
  EXPECT_EQ(std::string(from_string.what()), text.substr(0, 2047));
  EXPECT_EQ(std::string(from_chars.what()), text.substr(0, 2047));
  const talvo::Exception copy(from_string);
  EXPECT_EQ(std::string(copy.what()), text.substr(0, 2047));
}

TEST(Exception, BuiltFromErrorInfoHoldsItsText) {
  const talvo::TextualErrorInfo cause("i/o error");
  const talvo::ErrorInfo info("game.sav", &cause);
  EXPECT_STREQ(talvo::Exception(info).what(), "i/o error ('game.sav')");
}

TEST(ErrorInfo, WithoutCauseAndSubjectFormatsEmpty) {
  // Starts with other text, so the empty result proves that format writes a terminator even when
  // it has nothing to say.
  char buffer[16] = "junk";
  EXPECT_EQ(talvo::ErrorInfo().format(buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  // A null buffer or a size of zero gives 0 characters, and nothing is written.
  EXPECT_EQ(talvo::ErrorInfo("x").format(nullptr, 10), 0u);
  EXPECT_EQ(talvo::ErrorInfo("x").format(buffer, 0), 0u);
}

TEST(ErrorInfo, CauseFormatsBeforeSubject) {
  const talvo::ErrorInfo cause("b");
  const talvo::ErrorInfo info("a", &cause);
  char buffer[64];
  // Each subject formats as a space and the quoted name in brackets, six characters for one
  // letter, so the two make 12. The count leaves out the terminator.
  EXPECT_EQ(info.format(buffer, sizeof buffer), 12u);
  EXPECT_STREQ(buffer, " ('b') ('a')");
}

TEST(ErrorInfo, SmallBuffersCutTheTextAndStayTerminated) {
  const talvo::TextualErrorInfo text("i/o error");
  char buffer[64];
  // Four bytes hold three characters and the terminator, and the result is the number written, not
  // the length of the full text.
  EXPECT_EQ(text.format(buffer, 4), 3u);
  EXPECT_STREQ(buffer, "i/o");

  const talvo::TextualErrorInfo cause("i/o error");
  const talvo::ErrorInfo info("game.sav", &cause);
  const std::string full = "i/o error ('game.sav')";
  // The full text has 22 characters. Size 1 leaves room for the terminator alone, size 12 cuts
  // inside the subject at "i/o error (", and 23 is the first size that holds everything; 24 shows
  // that spare room changes nothing.
  for (std::size_t size = 1; size <= full.size() + 2; ++size) {
    // The eight extra '#' lie behind the size passed to format and must still be there afterwards.
    std::string guarded(size + 8, '#');
    const std::size_t n = info.format(guarded.data(), size);
    const std::string expected = full.substr(0, size - 1);
    EXPECT_EQ(n, expected.size()) << "size " << size;
    EXPECT_EQ(std::string(guarded.c_str()), expected) << "size " << size;
    EXPECT_EQ(guarded.substr(size), std::string(8, '#')) << "wrote past the buffer, size " << size;
  }
}

using SystemErrorInfoTest = core_test::LogFixture;

TEST_F(SystemErrorInfoTest, CodeZeroDescribesTheLastFailure) {
  talvo::File file;
  // The failed open leaves ENOENT as the last system error, and the info below picks it up because
  // its code is 0. A call that may change the last error must not come between the two.
  ASSERT_FALSE(file.open((folder / "missing.txt").c_str(), talvo::open_read));
  const talvo::SystemErrorInfo info(0, "missing.txt");
  EXPECT_EQ(info.code, static_cast<std::uint32_t>(ENOENT));
  char buffer[256];
  info.format(buffer, sizeof buffer);
  const std::string text = buffer;
  EXPECT_EQ(text, platform::error_text(ENOENT) + " ('missing.txt')");
  EXPECT_EQ(std::string(file.error_info().code == ENOENT ? "ok" : "bad"), "ok");

  talvo::SystemErrorInfo explicit_code(EACCES);
  EXPECT_EQ(explicit_code.code, static_cast<std::uint32_t>(EACCES));
  platform::set_last_error(ENOSPC);
  // Zero means "take the last error" here as in the constructor, so the EACCES held so far gives
  // way to ENOSPC.
  explicit_code.set_code(0);
  EXPECT_EQ(explicit_code.code, static_cast<std::uint32_t>(ENOSPC));
  explicit_code.format(buffer, sizeof buffer);
  const std::string no_space = buffer;
  ASSERT_FALSE(no_space.empty());
  EXPECT_NE(no_space.back(), '\n');
}

TEST(LocationText, WritesOnlyThePartsGiven) {
  // The line number is written only together with a file name: {"", 75, "f"} gives "f : " without
  // the 75. Null and empty strings count alike as a part not given.
  struct Case {
    talvo::SourceLocation location;
    const char* text;
  } cases[] = {
      {{"src/a.cpp", 75, "talvo::io::Stream::throw_failure_"},
       "src/a.cpp(75) : talvo::io::Stream::throw_failure_ : "},
      {{"", 75, "f"}, "f : "},
      {{nullptr, 0, "f"}, "f : "},
      {{"a.cpp", 3, ""}, "a.cpp(3) : "},
      {{"", 0, ""}, ""},
      {{nullptr, 0, nullptr}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(talvo::location_text(c.location), c.text);
}

using ReportHook = core_test::LogFixture;

TEST_F(ReportHook, WritesTypeLocationAndTextOnTheExceptionChannel) {
  const talvo::SourceLocation location{"src/x.cpp", 12, "ns::f"};
  EXPECT_FALSE(talvo::report_exception(location, std::runtime_error("boom")));
  // The prefix "[exception] error: " is 11 + 1 + 6 + 1 = 19 characters wide. Later lines of one
  // entry are indented by that much, and the location and message by four more.
  const std::string indent(19, ' ');  // "[exception] error: "
  EXPECT_EQ(log_text(), "[exception] error: std::runtime_error\n" + indent +
                            "    src/x.cpp(12) : ns::f : \n" + indent + "    boom\n");
}

TEST_F(ReportHook, AContentErrorIsNotReportedAsAFault) {
  // Goes through the same macro as the other exceptions, and still reaches the caller; only the
  // report is left out.
  EXPECT_THROW(TALVO_THROW(talvo::ContentError("xml/a.xml", "it is missing")), talvo::ContentError);
  EXPECT_EQ(log_text(), "");
}

TEST_F(ReportHook, EmptyLocationLeavesFourSpaces) {
  EXPECT_FALSE(talvo::report_exception(talvo::SourceLocation{}, talvo::Exception("x")));
  const std::string indent(19, ' ');
  // The line for the location is written even when there is nothing to put on it, so the message
  // stays on the third line.
  EXPECT_EQ(log_text(),
            "[exception] error: talvo::Exception\n" + indent + "    \n" + indent + "    x\n");
}

TEST_F(ReportHook, UnknownExceptionWritesLocationOnly) {
  // The value passed along does not show up in the log: the whole line is compared, and it ends in
  // "..." where a message would stand.
  EXPECT_FALSE(talvo::report_unknown_exception(talvo::SourceLocation{"a.cpp", 4, "g"},
                                               std::string("secret")));
  const std::string text = log_text();
  EXPECT_EQ(text, "[exception] error: Unknown Exception:     a.cpp(4) : g : ...\n");
}

TEST_F(ReportHook, AThreadThatHoldsItsReportsWritesNone) {
  const talvo::SourceLocation location{"a.cpp", 1, "f"};
  {
    const talvo::HeldExceptionReports outer;
    {
      const talvo::HeldExceptionReports inner;
      talvo::report_exception(location, std::logic_error("held"));
    }
    // The inner hold has ended but the outer one has not, so this report must still be dropped. A
    // plain on/off flag cleared by the inner hold would let it through.
    talvo::report_unknown_exception(location);
    // Another thread reports as usual.
    std::thread([&] { talvo::report_exception(location, std::logic_error("other")); }).join();
  }
  talvo::report_exception(location, std::logic_error("after"));
  const std::string text = log_text();
  EXPECT_EQ(text.find("held"), std::string::npos) << text;
  EXPECT_EQ(text.find("Unknown"), std::string::npos) << text;
  EXPECT_NE(text.find("other"), std::string::npos) << text;
  EXPECT_NE(text.find("after"), std::string::npos) << text;
}

TEST_F(ReportHook, DisabledChannelWritesNothing) {
  // Starts the log anew with a setup under which the exception channel is off; then not even an
  // empty file may appear.
  talvo::log_init(talvo::log_all_flags, -2147483647);
  talvo::report_exception(talvo::SourceLocation{"a.cpp", 1, "f"}, std::logic_error("x"));
  EXPECT_FALSE(core_test::exists(folder / "game.log"));
}

TEST_F(ReportHook, ThrowFunctionsReportAndThrowTheStandardErrors) {
  const talvo::SourceLocation location{"c.cpp", 9, "h"};
  EXPECT_THROW(talvo::throw_logic_error(location, "There is no control installed."),
               std::logic_error);
  EXPECT_THROW(talvo::throw_domain_error(location, "Cannot convert value to Int"),
               std::domain_error);
  // Caught by hand because the text matters as well as the type; FAIL catches the case where
  // nothing is thrown.
  try {
    talvo::throw_runtime_error(location, "Image resource not found: a.png");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Image resource not found: a.png");
  }
  const std::string text = log_text();
  EXPECT_NE(text.find("std::logic_error"), std::string::npos);
  EXPECT_NE(text.find("There is no control installed."), std::string::npos);
  EXPECT_NE(text.find("std::domain_error"), std::string::npos);
  EXPECT_NE(text.find("Image resource not found: a.png"), std::string::npos);
}

TEST_F(ReportHook, NotImplementedThrowsWithoutLogging) {
  try {
    talvo::throw_not_implemented("NOT IMPLEMENTED");
    FAIL();
  } catch (const talvo::Exception& error) {
    EXPECT_STREQ(error.what(), "NOT IMPLEMENTED");
  }
  // Unlike the throw functions above, this one writes no report, so the log file is never created.
  EXPECT_FALSE(core_test::exists(folder / "game.log"));
}

TEST_F(ReportHook, ThrowMacroReportsTheQualifiedFunction) {
  EXPECT_THROW(sample::throw_from_here(), talvo::Exception);
  EXPECT_THROW(sample::Holder<int>().fail(), std::runtime_error);
  const std::string text = log_text();
  // Stops at the bracket before the line number, so moving the throwing functions does not break
  // the test.
  EXPECT_NE(text.find("exception_test.cpp("), std::string::npos) << text;
  EXPECT_NE(text.find(") : exception_test::sample::throw_from_here : "), std::string::npos) << text;
  // g++ names the class template's parameter, clang its argument.
  EXPECT_TRUE(text.find(") : exception_test::sample::Holder<T>::fail : ") != std::string::npos ||
              text.find(") : exception_test::sample::Holder<int>::fail : ") != std::string::npos)
      << text;
  EXPECT_NE(text.find("    thrown\n"), std::string::npos) << text;
}

TEST(FunctionName, CutsSignatureAndReturnType) {
  struct Case {
    const char* pretty;
    const char* name;
  };
  // constexpr makes the compiler do the cutting, so a name that cannot be worked out at compile
  // time fails the build.
  static constexpr auto a = talvo::detail::qualified_function_name("void ns::f(int)");
  // Both the return type and the parameters contain template brackets, and the parameters a space.
  // The cut must still fall before "ns::" and at the bracket that opens the parameter list.
  static constexpr auto b = talvo::detail::qualified_function_name(
      "std::vector<int> ns::C<T>::g(std::pair<int, int>) const [with T = int]");
  // The first pair of brackets belongs to the name here; cutting at the first "(" would leave
  // "ns::C::operator".
  static constexpr auto c = talvo::detail::qualified_function_name("bool ns::C::operator()(int)");
  static constexpr auto d = talvo::detail::qualified_function_name("int main()");
  EXPECT_STREQ(a.data(), "ns::f");
  EXPECT_STREQ(b.data(), "ns::C<T>::g");
  EXPECT_STREQ(c.data(), "ns::C::operator()");
  EXPECT_STREQ(d.data(), "main");
}

}  // namespace exception_test
