#include "export/OutputNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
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
    EXPECT_EQ(ConvertedPictureName(picture), c.converted);
}

INSTANTIATE_TEST_SUITE_P(Paths, PictureNames, testing::ValuesIn(kPictureCases));

TEST(ConvertedPictureName, ReplacesOnlyTheExtension) {
    EXPECT_EQ(ConvertedPictureName("/bmp/x.bmp"), "/bmp/x.png");
    EXPECT_EQ(ConvertedPictureName("/bmp.d/bmp"), "/bmp.d/bmp.png");
}

// Every argument is one list entry, so blanks and shell characters pass through untouched.
TEST(ConverterArguments, AreTheOptionsThenThePictureAsOneArgument) {
    const std::string picture = "/my shots/a;b $(x).bmp";
    EXPECT_EQ(ConverterArguments(picture),
              (std::vector<std::string>{"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256",
                                        "-quiet", "-D", picture}));
}

TEST(ConverterArguments, APictureNameStartingWithADashIsNoOption) {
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
