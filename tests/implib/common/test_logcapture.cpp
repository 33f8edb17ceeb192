/*
 * Checks where XML parser messages go: to the log by default, to a capture while one lives, or
 * nowhere under a silence. Captures and silences are scoped objects; the innermost one takes the
 * messages, and its end hands them back to the one around it. This is kept per thread, so a
 * capture does not see what another thread parses.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "baselib/text.h"
#include "baselib/xmllibrary.h"
#include "common/dbsupport.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/logcapture.h"
#include "implib/xmlfixture.h"

using implibtest::PackageFolder;
using implibtest::Utf8Xml;

namespace {

// Parses the file with a reader, as the import driver does.
bool Parse(const std::string& path) {
    return VEKASUIXmlReader(StringToWString(path), L"UP_result", L"up", VEKASUIXmlReader::Attributes).IsLoaded();
}

// The order of the members matters: folder_ must exist before the two initializers below write
// their files through it.
class XmlMessages : public testing::Test {
protected:
    PackageFolder folder_;
    // The up element is not closed, so the end tag of UP_result does not match it and the parse
    // fails.
    std::string broken_ = folder_.Write("UP.xml", Utf8Xml("<UP_result><up ID=\"1\"></UP_result>"));
    std::string good_ = folder_.Write("WAY.xml", Utf8Xml("<UP_result><up ID=\"1\"/></UP_result>"));
};

}  // namespace

TEST_F(XmlMessages, TheMainThreadIsSetUpByTheTestMain) { EXPECT_TRUE(VXmlLibrary::IsReady()); }

TEST_F(XmlMessages, WithoutATakerMessagesGoToTheLog) {
    dbtest::LogCapture log;
    EXPECT_FALSE(Parse(broken_));
    const auto errors = log.Lines(1);
    ASSERT_FALSE(errors.empty());
    // Searching backwards from position 0 is a prefix test: the message must begin with the file's
    // path and the line of the error.
    EXPECT_EQ(errors.front().rfind(StringToWString(broken_) + L":2: ", 0), 0u) << errors.front();
    EXPECT_NE(errors.front().find(L"mismatch"), std::wstring::npos) << errors.front();
}

TEST_F(XmlMessages, CaptureTakesTheMessagesWhileItLives) {
    dbtest::LogCapture log;
    std::string text;
    {
        VLogCapture capture;
        EXPECT_TRUE(Parse(good_));
        EXPECT_EQ(capture.GetText(), "");
        EXPECT_FALSE(Parse(broken_));
        EXPECT_FALSE(Parse(folder_.File("missing.xml")));
        text = capture.GetText();
    }
    EXPECT_TRUE(log.Lines().empty()) << "nothing reached the log while the capture lived";
    EXPECT_EQ(text.rfind(broken_ + ":2: ", 0), 0u) << text;
    // The leading line break shows that this message starts a line of its own after those of the
    // broken file. It has no line number, since there was no file to parse.
    EXPECT_NE(text.find("\n" + folder_.File("missing.xml") + ": cannot find the file\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.back(), '\n');

    EXPECT_FALSE(Parse(broken_));
    EXPECT_FALSE(log.Lines(1).empty()) << "after the capture the log takes the messages again";
}

TEST_F(XmlMessages, SilenceDropsAndNestsWithACapture) {
    dbtest::LogCapture log;
    VLogCapture outer;
    {
        // The silence hides the messages from outer too. The inner capture still gets its own, and
        // when it ends the silence is back in force, not outer.
        VXmlSilence silence;
        EXPECT_FALSE(Parse(broken_));
        {
            VLogCapture inner;
            EXPECT_FALSE(Parse(broken_));
            EXPECT_FALSE(inner.GetText().empty());
        }
        EXPECT_FALSE(Parse(broken_));
    }
    // Three broken parses ran in the block, two under the silence and one under inner, and none of
    // them reached outer.
    EXPECT_EQ(outer.GetText(), "");
    EXPECT_FALSE(Parse(broken_));
    EXPECT_FALSE(outer.GetText().empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(XmlMessages, EachThreadHasItsOwnTaker) {
    dbtest::LogCapture log;
    VLogCapture capture;
    std::string workerText;
    std::thread worker([&] {
        EXPECT_FALSE(Parse(broken_));  // a new thread starts with the log
        VLogCapture own;
        EXPECT_FALSE(Parse(broken_));
        // The text is copied out before own ends with the worker.
        workerText = own.GetText();
    });
    // The join must come before the checks: only after it may this thread read workerText without
    // a lock.
    worker.join();
    EXPECT_EQ(capture.GetText(), "");
    EXPECT_FALSE(workerText.empty());
    const auto errors = log.Lines(1);
    ASSERT_FALSE(errors.empty()) << "the worker's first parse went to the log";
    for (const auto& line : errors) EXPECT_EQ(line.rfind(StringToWString(broken_), 0), 0u) << line;
}
