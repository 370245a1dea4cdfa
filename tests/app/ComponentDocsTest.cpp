/*
 * Holds the stored component reference to the text generated from the registry, and spot-checks
 * that text for one type's heading, fields and operations.
 */
#include "AppTestSupport.h"

#include "app/ComponentDocs.h"
#include "app/ComponentList.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

TEST(ComponentDocs, TheFileMatchesTheRegistry)
{
    // Binary mode keeps line endings as stored, so the comparison below is byte for byte.
    std::ifstream in(sourcePath("docs/components.md"), std::ios::binary);
    ASSERT_TRUE(in) << "docs/components.md is missing: run `make docs` (or `downtown components > docs/components.md`)";
    std::ostringstream text;
    text << in.rdbuf();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole documents; the reader
    // gets the short instruction.
    EXPECT_TRUE(text.str() == componentReference(*makeRegistry()))
        << "docs/components.md is out of date with the registry: run `make docs` (or `downtown components > "
           "docs/components.md`) from the repository's root";
}

TEST(ComponentDocs, ListsEveryTypeWithItsFieldsAndOperations)
{
    const std::string md = componentReference(*makeRegistry());
    EXPECT_NE(md.find("## DemoClock\n"), std::string::npos);
    EXPECT_NE(md.find("| `countFrom` | int | `10` |"), std::string::npos);
    EXPECT_NE(md.find("| `Press` | none |"), std::string::npos);
    EXPECT_NE(md.find("| `CountDown` | none |"), std::string::npos);
    EXPECT_NE(md.find("| `display` | Text (object id) | `null` |"), std::string::npos);
}

} // namespace
} // namespace dt::test
