/*
 * Checks how the application object handles links, quitting and the cursor. A link goes through a
 * check of its form: an accepted one is recorded and announced as an event, a refused one only
 * reaches the report callback. Quit and cursor calls are requests which the object remembers and
 * the caller can ask about. The two callbacks are given at construction, and the tests copy their
 * text because it arrives as string views.
 */
#include "platform/services/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sf {
namespace {

TEST(Application, OpenedLinksAreRecordedInOrderAndRefusedOnesReported) {
  std::vector<std::string> reports, events;
  Application app([&](std::string_view line) { reports.emplace_back(line); },
                  [&](std::string_view kind, std::string_view text) {
                    events.push_back(std::string(kind) + " " + std::string(text));
                  });
  EXPECT_TRUE(app.openUrl("https://example.com/store?id=1"));
  // Leaves no trace in the opened list or the events; the single report must quote the refused
  // address.
  EXPECT_FALSE(app.openUrl("file:///etc/passwd"));
  EXPECT_TRUE(app.openUrl("http://example.org"));
  EXPECT_TRUE(app.openUrl("https://example.com/store?id=1"));  // again: each opening counts
  EXPECT_EQ(app.openedUrls(),
            (std::vector<std::string>{"https://example.com/store?id=1", "http://example.org",
                                      "https://example.com/store?id=1"}));
  EXPECT_EQ(events, (std::vector<std::string>{"url https://example.com/store?id=1",
                                              "url http://example.org",
                                              "url https://example.com/store?id=1"}));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("file:///etc/passwd"), std::string::npos);

  EXPECT_FALSE(app.openUrl("https://x.org/\nnext line"));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].find('\n'), std::string::npos) << "a report stays on one line";
}

TEST(Application, OnlyPlainHttpLinksAreOpenable) {
  // The accepted rows show that the scheme's case does not matter and that IPv4, bracketed IPv6
  // and percent escapes pass. The refused ones include an empty host, a user name, an empty host
  // label, characters outside ASCII, and the ports 0 and 99999, which lie outside 1 to 65535.
  struct Case {
    const char* url;
    bool openable;
  };
  const Case cases[] = {
      {"https://play.example.com/apps/details?id=com.a.b&hl=en#top", true},
      {"HTTPS://Example.COM", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://[::1]:443/", true},
      {"https://example.com/a%20b", true},
      {"", false},
      {"example.com", false},
      {"ftp://example.com", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://exa mple.com", false},
      {"https://example.com/\"; rm -rf ~", false},
      {"https://user@evil.example/", false},
      {"https://example.com:0/", false},
      {"https://example.com:99999/", false},
      {"https://example..com/", false},
      {"https://example.com/\xc3\xa9", false},
      {"https://example.com/`id`", false},
      {"-https://example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Application::isOpenableUrl(c.url), c.openable) << c.url;
  // Refused for its length of 3020 alone: its characters are of kinds the table accepts.
  EXPECT_FALSE(Application::isOpenableUrl("https://example.com/" + std::string(3000, 'a')));
}

TEST(Application, QuitAndCursorRequests) {
  int quits = 0;
  // The comparison adds 1 for a quit event and 0 for any other kind, so the repeated quit below
  // must send no second event.
  Application app({}, [&](std::string_view kind, std::string_view) { quits += kind == "quit"; });
  EXPECT_FALSE(app.quitRequested());
  EXPECT_TRUE(app.cursorVisible());
  app.setCursorVisible(false);
  EXPECT_FALSE(app.cursorVisible());
  app.quit();
  app.quit();
  EXPECT_TRUE(app.quitRequested());
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace sf
