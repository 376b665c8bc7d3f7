/*
 * Tests how output file names are formed and how outputs are kept from overwriting a recording or
 * each other. ReplaceExtension, SnapshotPictureName and ConvertedPictureName are checked on path
 * strings. ConverterArguments is checked on the argument list built for the picture converter.
 * SameFile and FindOutputClash run against the NamedFiles fixture, a scratch folder of real
 * recordings, links, a sub-folder, a FIFO and possibly a device node; each case's "@" is expanded
 * to that folder first.
 */
#include "export/OutputNames.h"
#include "ScratchDir.h"
#include "export/OutputIdentity.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace velkor::test {
namespace {

struct NameCase {
    const char* input;
    const char* extension;
    const char* output;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.input << " + " << c.extension;
}

// Only the last "." in the final path component starts an extension, and a leading "." is part of
// the name. The new extension is used as given, so "pass.KSS" becomes "pass.csv", and a bare
// trailing "." is replaced as well.
const NameCase kReplaceCases[] = {
    {"/rec/pass.1.kss", ".tlm", "/rec/pass.1.tlm"},   // only the last "." starts the extension
    {"/my.data/rec.kss", ".tlm", "/my.data/rec.tlm"}, // a "." in a folder does not count
    {"/rec/pass", ".csv", "/rec/pass.csv"},           // no extension: appended
    {"/my.data/rec", ".csv", "/my.data/rec.csv"},     // no extension, dotted folder
    {"/rec/.hidden", ".tlm", "/rec/.hidden.tlm"},     // a leading "." is part of the name
    {".hidden", ".csv", ".hidden.csv"},
    {"/rec/.hidden.kss", ".csv", "/rec/.hidden.csv"},
    {"pass.KSS", ".csv", "pass.csv"},
    {"/rec/pass.", ".tlm", "/rec/pass.tlm"},
};

class ReplaceExtensionCase : public testing::TestWithParam<NameCase> {};

TEST_P(ReplaceExtensionCase, NamesTheOutputBesideTheRecording) {
    EXPECT_EQ(ReplaceExtension(GetParam().input, GetParam().extension), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Paths, ReplaceExtensionCase, testing::ValuesIn(kReplaceCases));

struct PictureCase {
    const char* imageDirectory;
    const char* recording;
    const char* picture;
    const char* converted;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << "\"" << c.imageDirectory << "\" + \"" << c.recording << "\"";
}

// The picture takes the recording's file name, swaps its extension for ".bmp" and joins it to
// imageDirectory as plain text, so a directory without a trailing "/" runs straight into the name.
// With no recording yet, the name is velkor24.
const PictureCase kPictureCases[] = {
    {"/shots/", "/rec/pass1.kss", "/shots/pass1.bmp", "/shots/pass1.png"},
    {"/shots/", "/rec/pass1.old.kss", "/shots/pass1.old.bmp", "/shots/pass1.old.png"},
    {"/shots/", "/my.rec/pass1", "/shots/pass1.bmp", "/shots/pass1.png"},
    {"/shots", "/rec/pass1.kss", "/shotspass1.bmp", "/shotspass1.png"},    // joined as it stands
    {"/bmp/", "/rec/bmpfile.kss", "/bmp/bmpfile.bmp", "/bmp/bmpfile.png"}, // only the extension turns
    {"/shots/", "", "/shots/velkor24.bmp", "/shots/velkor24.png"},         // before any recording
    {"", "", "velkor24.bmp", "velkor24.png"},
};

class PictureNames : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureNames, SnapshotAndConvertedNames) {
    const PictureCase& c = GetParam();
    const std::string picture = SnapshotPictureName(c.imageDirectory, c.recording);
    EXPECT_EQ(picture, c.picture);
    // The converted name only swaps the picture's last extension for ".png"; folder names are left
    // alone.
    EXPECT_EQ(ConvertedPictureName(picture), c.converted);
}

INSTANTIATE_TEST_SUITE_P(Paths, PictureNames, testing::ValuesIn(kPictureCases));

TEST(ConvertedPictureName, ReplacesOnlyTheExtension) {
    EXPECT_EQ(ConvertedPictureName("/bmp/x.bmp"), "/bmp/x.png");
    // The last component "bmp" has no extension, so ".png" is appended rather than replacing
    // anything.
    EXPECT_EQ(ConvertedPictureName("/bmp.d/bmp"), "/bmp.d/bmp.png");
}

// Every argument is one list entry, so blanks and shell characters pass through untouched.
TEST(ConverterArguments, AreTheOptionsThenThePictureAsOneArgument) {
    const std::string picture = "/my shots/a;b $(x).bmp";
    EXPECT_EQ(ConverterArguments(picture),
              (std::vector<std::string>{"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256",
                                        "-quiet", "-D", picture}));
}

// A folder of files that outputs may name: two recordings, a hard link and a symbolic link
// to the first, an earlier table, a sub-folder, a FIFO and a device node of its own.
class NamedFiles : public testing::Test {
protected:
    void SetUp() override {
        // c1 and c2 hold the same three bytes, so only file identity, never content, can make two
        // names the same file.
        dir_.Write("c1.kss", std::string("\xC0\x00\xC0", 3));
        dir_.Write("c2.kss", std::string("\xC0\x00\xC0", 3));
        dir_.Write("old.csv", std::string("time;\r\n"));
        std::filesystem::create_hard_link(dir_.Path() / "c1.kss", dir_.Path() / "c1-hard.kss");
        // The link target is relative, so it resolves against the folder holding the link, giving
        // c1.kss.
        std::filesystem::create_symlink("c1.kss", dir_.Path() / "c1-link.kss");
        std::filesystem::create_directory(dir_.Path() / "sub");
        ::mkfifo(In("@pipe").c_str(), 0600);
        // Making a character device usually needs privileges; hasDevice_ records whether it
        // worked, so the cases that need it can skip.
        hasDevice_ = ::mknod(In("@null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    }

    // The text with "@" standing for the folder and a "/".
    std::string In(std::string text) const {
        // Each "@" becomes the folder path plus "/", so "@sub/../c1.kss" names a path inside the
        // scratch folder.
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, dir_.Path().string() + "/");
        return text;
    }

    ScratchDir dir_;
    // False until SetUp manages to create the device node.
    bool hasDevice_ = false;
};

struct SameFileCase {
    const char* title;
    const char* a;
    const char* b;
    bool same;
};

void PrintTo(const SameFileCase& c, std::ostream* os) {
    *os << c.title;
}

class SameFileNames : public NamedFiles, public testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFileNames, CompareByWhatTheyLeadTo) {
    const SameFileCase& c = GetParam();
    EXPECT_EQ(SameFile(In(c.a), In(c.b)), c.same) << In(c.a) << " / " << In(c.b);
    // Checked both ways round, since the answer must not depend on argument order.
    EXPECT_EQ(SameFile(In(c.b), In(c.a)), c.same);
}

// Names compare by the file they reach: ".", "..", hard links and symbolic links lead to c1.kss,
// while equal content does not. Names that do not exist yet match when they spell the same place,
// even inside a folder that is missing.
INSTANTIATE_TEST_SUITE_P(
    Names, SameFileNames,
    testing::Values(SameFileCase{"Itself", "@c1.kss", "@c1.kss", true},
                    SameFileCase{"DotFolder", "@c1.kss", "@./c1.kss", true},
                    SameFileCase{"ThroughParent", "@c1.kss", "@sub/../c1.kss", true},
                    SameFileCase{"HardLink", "@c1.kss", "@c1-hard.kss", true},
                    SameFileCase{"SymbolicLink", "@c1.kss", "@c1-link.kss", true},
                    SameFileCase{"EqualContentIsNotEnough", "@c1.kss", "@c2.kss", false},
                    SameFileCase{"NewNameInOneFolder", "@new.csv", "@sub/../new.csv", true},
                    SameFileCase{"NewNamesThatDiffer", "@new.csv", "@new.json", false},
                    SameFileCase{"NewNameBesideAFile", "@new.csv", "@old.csv", false},
                    SameFileCase{"MissingFolderBySpelling", "@gone/new.csv", "@gone/./new.csv", true},
                    SameFileCase{"MissingFolderOtherName", "@gone/new.csv", "@gone/new.json", false}),
    [](const testing::TestParamInfo<SameFileCase>& info) { return std::string(info.param.title); });

struct ClashCase {
    const char* title;
    std::vector<std::string> inputs;
    std::vector<NamedOutput> outputs;
    // The expected message with "@" still unexpanded, or nullopt when the outputs may stand
    // together.
    std::optional<std::string> clash;
    // Set for cases that depend on the device node SetUp may have failed to create.
    bool needsDevice = false;
};

void PrintTo(const ClashCase& c, std::ostream* os) {
    *os << c.title;
}

class OutputClash : public NamedFiles, public testing::WithParamInterface<ClashCase> {};

TEST_P(OutputClash, NamesTheFirstClashWithBothNames) {
    const ClashCase& c = GetParam();
    // Device cases are skipped rather than failed where mknod was refused.
    if (c.needsDevice && !hasDevice_)
        GTEST_SKIP() << "mknod is not allowed here";
    std::vector<std::string> inputs;
    for (const std::string& input : c.inputs)
        inputs.push_back(In(input));
    std::vector<NamedOutput> outputs;
    for (const NamedOutput& output : c.outputs)
        outputs.push_back({In(output.target), output.option});
    const std::optional<std::string> clash = FindOutputClash(inputs, outputs);
    // The expected message quotes paths as given, so its "@" is expanded the same way.
    EXPECT_EQ(clash, c.clash ? std::optional<std::string>(In(*c.clash)) : std::nullopt);
}

// A clash with a recording is reported before any clash between outputs, even when that output
// comes last in the list. A missing recording still clashes with an output that spells the same
// place. "-" (standard output), one FIFO or one device node may take several outputs, but a FIFO
// that is also the recording clashes. Messages quote both names as given, with the option that
// named each output.
INSTANTIATE_TEST_SUITE_P(
    Runs, OutputClash,
    testing::Values(
        ClashCase{"DistinctOutputs",
                  {"@c1.kss", "@c2.kss"},
                  {{"@old.csv", "--csv"}, {"@new.json", "--json"}, {"-", "--listing"}},
                  std::nullopt},
        ClashCase{"OutputIsARecording",
                  {"@c1.kss", "@c2.kss"},
                  {{"@old.csv", "--csv"}, {"@c2.kss", "--json"}},
                  "output @c2.kss (--json) is the recording @c2.kss"},
        ClashCase{"OutputLinksToARecording",
                  {"@c1.kss"},
                  {{"@c1-link.kss", "--report 1"}},
                  "output @c1-link.kss (--report 1) is the recording @c1.kss"},
        ClashCase{"RecordingGivenByAnotherName",
                  {"@sub/../c1.kss"},
                  {{"@c1-hard.kss", "--csv"}},
                  "output @c1-hard.kss (--csv) is the recording @sub/../c1.kss"},
        ClashCase{"MissingRecordingIsNoOutputEither",
                  {"@gone.kss"},
                  {{"@./gone.kss", "--csv"}},
                  "output @./gone.kss (--csv) is the recording @gone.kss"},
        ClashCase{"TwoOutputsOneNewName",
                  {"@c1.kss"},
                  {{"@new.csv", "--csv"}, {"@new.json", "--json"}, {"@sub/../new.csv", "--report 2"}},
                  "outputs @new.csv (--csv) and @sub/../new.csv (--report 2) are the same file"},
        ClashCase{"TwoOutputsOneFile",
                  {"@c1.kss"},
                  {{"@old.csv", "--csv"}, {"@./old.csv", "--listing"}},
                  "outputs @old.csv (--csv) and @./old.csv (--listing) are the same file"},
        ClashCase{"RecordingClashComesFirst",
                  {"@c1.kss"},
                  {{"@new.csv", "--csv"}, {"@new.csv", "--json"}, {"@c1.kss", "--listing"}},
                  "output @c1.kss (--listing) is the recording @c1.kss"},
        ClashCase{"SeveralToStandardOutput",
                  {"@c1.kss"},
                  {{"-", "--csv"}, {"-", "--report 1"}, {"-", "--report 2"}},
                  std::nullopt},
        ClashCase{"SeveralToOneFifo", {"@c1.kss"}, {{"@pipe", "--csv"}, {"@./pipe", "--json"}}, std::nullopt},
        ClashCase{"SeveralToOneDevice",
                  {"@c1.kss"},
                  {{"@null", "--csv"}, {"@./null", "--json"}},
                  std::nullopt,
                  true},
        ClashCase{"FifoThatIsAlsoTheRecording",
                  {"@pipe"},
                  {{"@pipe", "--json"}},
                  "output @pipe (--json) is the recording @pipe"}),
    [](const testing::TestParamInfo<ClashCase>& info) { return std::string(info.param.title); });

TEST(ConverterArguments, APictureNameStartingWithADashIsNoOption) {
    // A picture name that starts with "-" gets "./" in front, so the converter cannot take it for
    // an option. A dash later in the name, or one that follows a leading "/", is left as it is.
    for (const auto& [picture, argument] : std::vector<std::pair<std::string, std::string>>{
             {"-rf.bmp", "./-rf.bmp"},
             {"--help.bmp", "./--help.bmp"},
             {"-shots/pass1.bmp", "./-shots/pass1.bmp"},
             {"shots/-pass1.bmp", "shots/-pass1.bmp"},
             {"/-pass1.bmp", "/-pass1.bmp"},
         })
        EXPECT_EQ(ConverterArguments(picture).back(), argument) << picture;
}

} // namespace
} // namespace velkor::test
