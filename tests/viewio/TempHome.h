/*
 * Gives each test its own directory by changing the process environment, which SetUp saves and
 * TearDown puts back, so tests using it must not run concurrently in one process.
 */
#pragma once

// A fresh HOME for one test: presets, the trash and the documents folder land inside it.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

class TempHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/brisqualen-home-XXXXXX";
        ASSERT_NE (mkdtemp (pattern), nullptr);
        home = juce::File (pattern);

        // Variables that were unset are not recorded, so TearDown leaves them unset.
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" })
            if (const char* v = std::getenv (name))
                saved.emplace_back (name, v);
        setenv ("HOME", pattern, 1);
        unsetenv ("XDG_CONFIG_HOME");
        unsetenv ("XDG_DATA_HOME");
    }

    void TearDown() override
    {
        home.deleteRecursively();
        unsetenv ("HOME");
        for (const auto& [name, value] : saved)
            setenv (name.c_str(), value.c_str(), 1);
    }

    static void writeBytes (const juce::File& f, const std::string& bytes)
    {
        f.getParentDirectory().createDirectory();
        // A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
    }

    static std::string readBytes (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    juce::File home;
    std::vector<std::pair<std::string, std::string>> saved;
};
