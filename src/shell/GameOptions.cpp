// The game's option table and usage text.
#include "shell/GameOptions.h"

#include "util/Log.h"

namespace
{
// Where the help texts start in the usage.
constexpr size_t kHelpColumn = 26;

// ParseCommandLine takes a plain array of OptionSpec, so the specs are copied out of the larger
// GameOption rows.
std::vector<OptionSpec> Specs()
{
    std::vector<OptionSpec> specs;
    for (const GameOption& option : GetGameOptions())
        specs.push_back(option.spec);
    return specs;
}
} // namespace

// Built at the first call and kept for the whole run, so the returned reference stays valid. The
// row order is the order of the usage text. Each row gives the spec, the value names and the help.
const std::vector<GameOption>& GetGameOptions()
{
    using V = OptionSpec;
    static const std::vector<GameOption> options = {
        {{"fullscreen", V::kNone}, "", "open full screen for this run (the saved choice stays)"},
        {{"windowed", V::kNone},
         "",
         "open in a window and keep that choice (undoes a saved full screen)"},
        {{"hires", V::kNone},
         "",
         "draw text with the high-resolution fonts (twice the pixels, sharper when enlarged) even "
         "where the game's picture is under 1000 pixels high; the pictures come in one "
         "resolution"},
        {{"lores", V::kNone},
         "",
         "draw text with the standard fonts even where the game's picture is 1000 pixels high or "
         "more (--hires wins)"},
        {{"verbose", V::kNone}, "", "log verbose warnings and every sound as it starts"},
        {{"nometrics", V::kNone}, "", "send no usage data this run, whatever the settings say"},
        {{"replay", V::kOneOrMore},
         "LEVEL [RUN]...",
         "play the run recorded in RUN on LEVEL with no window and print the result; a solution "
         "or a saved level holds both, so LEVEL alone is enough; more LEVEL RUN pairs play one "
         "after another, a result line each"},
        {{"previews", V::kOne},
         "FOLDER",
         "draw the preview picture of every level file in FOLDER into it"},
        {{"checkservices", V::kNone},
         "",
         "start every service, name those answering neutrally, stop"},
        {{"worldtour", V::kOptional},
         "[LEVEL]",
         "go through the main menu, the puzzle map and a level, then quit (a test drive); LEVEL "
         "is the file name of one of the game's own levels (forest_02.vrk; by default the "
         "first), and a path is refused"},
        {{"screen", V::kOne}, "NAME", "show the screen file DATA:gui/NAME.lua alone"},
        {{"framestats", V::kNone}, "", "log what each frame cost"},
        {{"help", V::kNone}, "", "show this help and exit"},
        {{"h", V::kNone}, "", ""},
        {{"version", V::kNone},
         "",
         "show the version and the git revision the game was built from (\"revision unknown\" "
         "when git was not installed to build it; scripts/play.sh does not install it), and "
         "exit"},
    };
    return options;
}

CommandLineProblems ParseGameCommandLine(int argc, char** argv)
{
    const std::vector<OptionSpec> specs = Specs();
    return ParseCommandLine(argc, argv, specs.data(), specs.size());
}

// Lays out each option in two columns: the name and its values on the left, the help from
// kHelpColumn on.
std::string GetUsageText()
{
    std::string text = "Usage: vrik2 [OPTION]...\n"
                       "A 2D physics puzzle game: place the items, press Play and watch Vrik walk "
                       "to the goal.\nOptions take one dash or two (-verbose or --verbose).\n\n";
    for (const GameOption& option : GetGameOptions())
    {
        // An empty help text hides a row: "h" is parsed but gets no line, and shows up as "-h, "
        // beside --help instead.
        if (option.help[0] == 0)
            continue;
        // The four blanks are as wide as "-h, ", so the long names line up.
        std::string left = std::string(std::string(option.spec.name) == "help" ? "-h, " : "    ") +
                           "--" + option.spec.name;
        if (option.values[0] != 0)
            left += std::string(" ") + option.values;
        text += "  " + left;
        // Two blanks of indent come before `left`, so the padding is 24 minus its length: "
        // --fullscreen" has 16 characters and gets 8 blanks, 2 + 16 + 8 = 26. From 23 characters
        // on, fewer than two blanks would remain, so the help starts on a line of its own; "
        // --worldtour [LEVEL]" is exactly 23.
        text += left.size() < kHelpColumn - 3 ? std::string(kHelpColumn - 2 - left.size(), ' ')
                                              : "\n" + std::string(kHelpColumn, ' ');
        // The help wrapped at 79 columns under its own start.
        std::string help = option.help;
        // Counts the characters already on the current line, indent included.
        size_t column = kHelpColumn;
        size_t start = 0;
        while (start < help.size())
        {
            size_t end = help.find(' ', start);
            if (end == std::string::npos)
                end = help.size();
            const std::string word = help.substr(start, end - start);
            // The 1 is the blank before the word: at column 70 a word of 8 still fits (79), one of
            // 9 wraps. The second test keeps a word too long for any line from wrapping again and
            // leaving an empty line.
            if (column + 1 + word.size() > 79 && column > kHelpColumn)
            {
                text += "\n" + std::string(kHelpColumn, ' ');
                column = kHelpColumn;
            }
            else if (column > kHelpColumn)
            {
                text += ' ';
                ++column;
            }
            text += word;
            column += word.size();
            // Skips the blank; after the last word this lies past the end of the help and stops
            // the loop.
            start = end + 1;
        }
        text += '\n';
    }
    text += "\nSettings, progress and logs: $XDG_DATA_HOME/Brev/Vrik2/\n"
            "(by default ~/.local/share/Brev/Vrik2/). Usage data is off unless turned on in\n"
            "Options. With no display the game stops with an error; SDL_VIDEODRIVER=offscreen\n"
            "runs it with no window. More in the manual: man vrik2.\n";
    return text;
}

// Unknown options and stray arguments only cause warnings; a missing value is what makes the
// result false.
bool ReportCommandLineProblems(const CommandLineProblems& problems)
{
    for (const std::string& option : problems.unknownOptions)
        Warning("vrik2: unknown option '%s' is ignored (vrik2 --help lists the options)",
                option.c_str());
    for (const std::string& argument : problems.strayArguments)
        Warning("vrik2: unexpected argument '%s' is ignored: it belongs to no option",
                argument.c_str());
    for (const std::string& option : problems.missingValues)
    {
        // The table holds names without dashes, so "--replay" is cut to "replay" before the
        // search.
        const std::string name = option.substr(option.find_first_not_of('-'));
        const char* values = "";
        for (const GameOption& known : GetGameOptions())
            if (name == known.spec.name)
                values = known.values;
        // For "--previews" with nothing after it this reads "option '--previews' needs FOLDER".
        Warning("vrik2: option '%s' needs %s (vrik2 --help)", option.c_str(), values);
    }
    return problems.missingValues.empty();
}
