// The command table: 444 unique names, 90 define-only, the counts of each
// owning subsystem, and binding.
#include "interpreter/command_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

TEST(CommandTableTest, Has444UniqueNamesOf90DefineOnly) {
  std::set<std::string> names;
  int defineOnly = 0;
  for (const CommandEntry& entry : commandTable) {
    // insert reports false on a repeated name, so each duplicate is named in the failure.
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    // Summing the flag counts entries only while it holds 0 or 1.
    defineOnly += entry.defineOnly;
  }
  EXPECT_EQ(names.size(), 444u);
  EXPECT_EQ(defineOnly, 90);
}

TEST(CommandTableTest, EachSubsystemOwnsItsListedCount) {
  // operator[] starts each new owner at {0, 0}, so the first entry of an owner counts from zero.
  std::map<Subsystem, std::pair<int, int>> counts;  // names, define-only
  for (const CommandEntry& entry : commandTable) {
    counts[entry.owner].first++;
    counts[entry.owner].second += entry.defineOnly;
  }
  // The names add up to 444 and the define-only counts to 90, matching the first test; map
  // equality also rules out any owner not listed.
  const std::map<Subsystem, std::pair<int, int>> expected = {
      {Subsystem::kInterpreter, {74, 8}}, {Subsystem::kShell, {42, 11}}, {Subsystem::kArchive, {6, 5}},
      {Subsystem::kGraphics, {89, 15}},   {Subsystem::kTextWindow, {159, 36}}, {Subsystem::kPersist, {16, 6}},
      {Subsystem::kMedia, {58, 9}},
  };
  EXPECT_EQ(counts, expected);
}

TEST(CommandTableTest, EveryNameIsFoundAndBindingSticksUntilRebind) {
  // FindCommand hands back the table's own entry, so the handler change below is visible through
  // entry.
  for (const CommandEntry& entry : commandTable) EXPECT_EQ(FindCommand(entry.name), &entry);
  EXPECT_EQ(FindCommand("nosuch"), nullptr);
  EXPECT_FALSE(BindCommandHandler("nosuch", [] {}));
  // A handler bound over the engine's own stays until the rebind, which puts
  // the engine's back.
  const CommandEntry* entry = FindCommand("errorsave");
  ASSERT_NE(entry, nullptr);
  const auto engineHandler = entry->handler;
  ASSERT_NE(engineHandler, nullptr);
  ASSERT_TRUE(BindCommandHandler("errorsave", [] {}));
  EXPECT_NE(entry->handler, engineHandler);
  RebindAllCommands();
  EXPECT_EQ(entry->handler, engineHandler);
}

}  // namespace
