// CUE images as drives: tables of contents, the PCM of every track, and damaged images.
#include <filesystem>

#include "drives_support.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

using DriveImageTest = DriveTest;

// Emits the lowest `bytes` bytes of value, least significant first: 44100 (0xAC44) in two bytes
// becomes 44 AC. Higher bits are dropped, and a width above 4 would shift a 32-bit value too far.
void AppendLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The same bytes as AppendLe, from the most significant of the requested width down: 18 in four
// bytes becomes 00 00 00 12.
void AppendBe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 16-bit stereo 44100 Hz WAVE file around little-endian PCM.
void WriteWave(const std::string& path, const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own eight-byte header: 4 for "WAVE", 24 for the fmt chunk and 8
  // for the data header make 36, plus the PCM.
  AppendLe(out, static_cast<uint32_t>(pcm.size() + 36), 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  // In order: chunk size 16, format 1 (PCM), 2 channels, sample rate, 44100 * 4 = 176400 bytes per
  // second, 4 bytes per frame and 16 bits per sample. The widths matter as much as the values,
  // since the fields are packed without padding.
  for (auto [value, bytes] :
       {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {44100u, 4}, {176400u, 4}, {4u, 2}, {16u, 2}})
    AppendLe(out, value, bytes);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  AppendLe(out, static_cast<uint32_t>(pcm.size()), 4);
  out.insert(out.end(), pcm.begin(), pcm.end());
  // Built from a byte range, the string keeps the zero bytes that fill the header and the audio.
  WriteText(path, std::string(out.begin(), out.end()));
}

// A 16-bit stereo 44100 Hz AIFF file (big-endian samples) around little-endian PCM.
void WriteAiff(const std::string& path, const std::vector<uint8_t>& pcm) {
  // A frame is two 16-bit samples, so four bytes.
  const auto frames = static_cast<uint32_t>(pcm.size() / 4);
  std::vector<uint8_t> out{'F', 'O', 'R', 'M'};
  // The FORM size counts what follows it: 4 for "AIFF", 26 for COMM (8 header + 18 content), 16
  // for the SSND header with its two extra fields, then the samples.
  AppendBe(out, static_cast<uint32_t>(4 + 26 + 16 + pcm.size()), 4);
  for (char c : std::string("AIFFCOMM")) out.push_back(static_cast<uint8_t>(c));
  // The 18 bytes of COMM are channels (2), frame count (4), bits per sample (2) and the sample
  // rate as a ten-byte float.
  AppendBe(out, 18, 4);
  AppendBe(out, 2, 2);
  AppendBe(out, frames, 4);
  AppendBe(out, 16, 2);
  // 44100 as an 80-bit extended float.
  for (uint8_t b : {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}) out.push_back(b);
  for (char c : std::string("SSND")) out.push_back(static_cast<uint8_t>(c));
  // The SSND size includes the offset and block size fields, four bytes each and both zero here,
  // so the samples start right after them.
  AppendBe(out, static_cast<uint32_t>(8 + pcm.size()), 4);
  AppendBe(out, 0, 4);
  AppendBe(out, 0, 4);
  // Swaps the two bytes of each sample. Testing i + 1 keeps the loop inside the buffer if the
  // length is odd.
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    out.push_back(pcm[i + 1]);
    out.push_back(pcm[i]);
  }
  WriteText(path, std::string(out.begin(), out.end()));
}

// Formats a sector count as a CUE time at 75 sectors a second and 4500 a minute: 4575 gives
// 01:01:00.
std::string Msf(uint32_t sectors) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", sectors / 4500, sectors / 75 % 60,
                sectors % 75);
  return text;
}

// Track indexes are zero-based and lengths come back in bytes, so each expected value is whole
// sectors times kSectorBytes.
TEST_F(DriveImageTest, TrackCountAndLengthsInBytes) {
  // 2.5 s (187.5 sectors, rounded up by the fixture) and 1/75 s are not whole seconds; 61 s
  // crosses a minute in the sheet's times.
  const FixtureDisc disc = AudioDisc({2.5, 61, 1.0 / 75, 3});
  const DWORD drive = AddDisc(disc);
  EXPECT_TRUE(BASS_CD_IsReady(drive));
  ASSERT_EQ(BASS_CD_GetTracks(drive), 4u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  // 2.5 s * 75 = 187.5, rounded up to 188; 61 * 75 = 4575; 1/75 s is a single sector; 3 * 75 =
  // 225.
  const DWORD expected[] = {188 * kSectorBytes, 4575 * kSectorBytes, kSectorBytes,
                            225 * kSectorBytes};
  for (DWORD t = 0; t < 4; ++t) {
    EXPECT_EQ(BASS_CD_GetTrackLength(drive, t), expected[t]) << t;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  }
  // Index 4 is the first one past the last track. The failure shows as kNone, since a length of 0
  // would look like a valid answer.
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 4), kNone);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CDTRACK);
}

// Byte order and the split into files belong to storage only: whichever layout holds the three
// tracks, lengths and PCM must match what the fixture expects for them.
TEST_F(DriveImageTest, EveryLayoutDeliversTheSamePcm) {
  for (FixtureLayout layout :
       {FixtureLayout::SingleBin, FixtureLayout::MotorolaBin, FixtureLayout::WavePerTrack}) {
    FixtureDisc disc = AudioDisc({1.2, 0.5, 2});
    disc.layout = layout;
    // The layout number in the name keeps the three images of this test apart.
    const DWORD drive = AddDisc(disc, "layout" + std::to_string(static_cast<int>(layout)));
    ASSERT_EQ(BASS_CD_GetTracks(drive), 3u);
    for (uint32_t t = 0; t < 3; ++t) {
      EXPECT_EQ(BASS_CD_GetTrackLength(drive, t), disc.tracks[t].sectors * kSectorBytes);
      EXPECT_TRUE(ReadTrack(drive, t) == ExpectedTrackPcm(disc, t))
          << "layout " << static_cast<int>(layout) << " track " << t;
    }
  }
}

// Read takes a start sector counted from the track's INDEX 01 and a sector count, and returns how
// many sectors it delivered. A request that runs past the track's end is shortened instead of
// refused.
TEST_F(DriveImageTest, ReadsStartAnywhereAndStopAtTheTrackEnd) {
  const FixtureDisc disc = AudioDisc({1, 1});
  const DWORD drive = AddDisc(disc);
  const std::vector<uint8_t> expected = ExpectedTrackPcm(disc, 1);
  int error = 0;
  auto source = qm::engine::GetDrive(drive)->OpenTrack(1, &error);
  ASSERT_TRUE(source);
  std::vector<uint8_t> buffer(100 * kSectorBytes);
  // Track index 1 has 75 sectors, so a read of 100 from sector 70 gets 70 to 74.
  EXPECT_EQ(source->Read(70, 100, buffer.data(), &error), 5) << "only five sectors are left";
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 5 * kSectorBytes,
                         expected.begin() + 70 * kSectorBytes));
  // Starting exactly at the end returns 0, which is not an error; a failed read returns -1.
  EXPECT_EQ(source->Read(75, 10, buffer.data(), &error), 0);
  // Going back after reaching the end works, because every call names its own start sector.
  EXPECT_EQ(source->Read(3, 1, buffer.data(), &error), 1);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + kSectorBytes,
                         expected.begin() + 3 * kSectorBytes));
}

TEST_F(DriveImageTest, APregapBelongsToTheTrackBeforeIt) {
  // A track runs from its INDEX 01 to the next one's, so the pregap of track 2 ends track 1;
  // the pregap of track 1 is never part of a track.
  FixtureDisc disc = AudioDisc({1, 1});
  // These 30 sectors lie before the first INDEX 01, so they must show up in neither length below.
  disc.tracks[0].pregapSectors = 30;
  disc.tracks[1].pregapSectors = 20;
  const DWORD drive = AddDisc(disc);
  ASSERT_EQ(BASS_CD_GetTracks(drive), 2u);
  // 75 sectors of its own plus the 20 of the next track's pregap.
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), 95 * kSectorBytes);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 1), 75 * kSectorBytes);
  std::vector<uint8_t> first = ExpectedTrackPcm(disc, 0);
  // Rebuilds the pregap's PCM from the fixture's sample generator and appends it to track 1, four
  // bytes per stereo frame over 20 sectors.
  for (uint64_t frame = 0; frame < 20 * kSectorBytes / 4; ++frame)
    for (int ch = 0; ch < 2; ++ch) {
      // As an unsigned 16-bit value, a negative sample keeps its bit pattern and splits cleanly
      // into a low and a high byte.
      const auto v = static_cast<uint16_t>(FixtureSample(1001, frame, ch));
      first.push_back(static_cast<uint8_t>(v & 0xFF));
      first.push_back(static_cast<uint8_t>(v >> 8));
    }
  EXPECT_TRUE(ReadTrack(drive, 0) == first);
  EXPECT_TRUE(ReadTrack(drive, 1) == ExpectedTrackPcm(disc, 1));
}

TEST_F(DriveImageTest, ADataTrackHasNoAudioLength) {
  FixtureDisc disc = AudioDisc({2, 1});
  // The data track goes in front, which moves the audio tracks to indexes 1 and 2.
  // ExpectedTrackPcm takes the same indexes into disc.tracks, so the comparisons below still line
  // up.
  disc.tracks.insert(disc.tracks.begin(), FixtureTrack{150, true, 0, {}, {}, {}, {}});
  const DWORD drive = AddDisc(disc);
  ASSERT_EQ(BASS_CD_GetTracks(drive), 3u);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), kNone);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAUDIO);
  // The drive object reports failure through this out parameter, while the BASS_CD functions leave
  // theirs for BASS_ErrorGetCode.
  int error = 0;
  EXPECT_FALSE(qm::engine::GetDrive(drive)->OpenTrack(0, &error));
  EXPECT_EQ(error, BASS_ERROR_NOTAUDIO);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 1), 150 * kSectorBytes);
  EXPECT_TRUE(ReadTrack(drive, 1) == ExpectedTrackPcm(disc, 1));
  EXPECT_TRUE(ReadTrack(drive, 2) == ExpectedTrackPcm(disc, 2));
}

// Start addresses are in sectors from the beginning of the image, each at the track's INDEX 01,
// with the data track counted like the others.
TEST_F(DriveImageTest, TheTocGivesEachTrackStartAndTheLeadOut) {
  FixtureDisc disc = AudioDisc({2, 1});
  disc.tracks.insert(disc.tracks.begin(), FixtureTrack{150, true, 0, {}, {}, {}, {}});
  disc.tracks[2].pregapSectors = 30;
  const DWORD drive = AddDisc(disc);
  BASS_CD_TOC toc{};
  ASSERT_TRUE(BASS_CD_GetTOC(drive, BASS_CD_TOC_LBA, &toc));
  EXPECT_EQ(toc.first, 1);
  ASSERT_EQ(toc.last, 3);
  // Four bytes of header and four entries of eight bytes: three tracks and the lead-out.
  EXPECT_EQ(toc.size, 4 + 8 * 4);
  // The data track fills 0 to 149, track 2 runs 150 sectors from 150, and 30 sectors of pregap
  // push track 3 to 330. Its 75 sectors end at the lead-out, 405.
  const DWORD starts[] = {0, 150, 150 + 150 + 30, 150 + 150 + 30 + 75};
  // The bound is inclusive because the lead-out entry follows the last track.
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(toc.tracks[i].lba, starts[i]) << "entry " << i;
  EXPECT_TRUE(toc.tracks[0].adrcon & BASS_CD_TOC_CON_DATA);
  EXPECT_FALSE(toc.tracks[1].adrcon & BASS_CD_TOC_CON_DATA);
  EXPECT_EQ(toc.tracks[2].track, 3);
  EXPECT_EQ(toc.tracks[3].track, BASS_CD_TOC_LEADOUT);
  EXPECT_FALSE(BASS_CD_GetTOC(drive, 1, &toc));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  // Only one drive was added, so the next number belongs to none.
  EXPECT_FALSE(BASS_CD_GetTOC(drive + 1, BASS_CD_TOC_LBA, &toc));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
}

// On a one-track disc index 1 is the smallest one out of range.
TEST_F(DriveImageTest, OpenTrackRefusesATrackPastTheEnd) {
  const DWORD drive = AddDisc(AudioDisc({1}));
  int error = 0;
  EXPECT_FALSE(qm::engine::GetDrive(drive)->OpenTrack(1, &error));
  EXPECT_EQ(error, BASS_ERROR_CDTRACK);
}

TEST_F(DriveImageTest, FileNamesDifferingInCaseAreFound) {
  const FixtureDisc disc = AudioDisc({1, 2});
  const FixtureImage image = WriteFixture(m_dir.path(), "Disc", disc);
  // The sheet keeps the old spelling, so on a case-sensitive file system the exact name no longer
  // opens and the match has to ignore case.
  fs::rename(image.dataFiles[0], m_dir.File("DISC.BIN"));
  const DWORD drive = Add(image.cuePath);
  ASSERT_TRUE(BASS_CD_IsReady(drive));
  EXPECT_TRUE(ReadTrack(drive, 1) == ExpectedTrackPcm(disc, 1));
}

TEST_F(DriveImageTest, ALatin1FileNameFindsItsUtf8Twin) {
  const FixtureDisc disc = AudioDisc({1});
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", disc);
  // The file on disk carries the letter as two UTF-8 bytes, C3 AF, while the sheet gets the single
  // Latin-1 byte EF. The names only meet once the sheet's text is converted. Both escapes end
  // before "s", which is no hex digit.
  fs::rename(image.dataFiles[0], m_dir.File("d\xC3\xAFsc.bin"));
  EditFile(image.cuePath, "\"disc.bin\"", "\"d\xEFsc.bin\"");
  const DWORD drive = Add(image.cuePath);
  ASSERT_TRUE(BASS_CD_IsReady(drive));
  EXPECT_TRUE(ReadTrack(drive, 0) == ExpectedTrackPcm(disc, 0));
}

TEST_F(DriveImageTest, AMissingBinIsReplacedByTheOneNamedAfterTheSheet) {
  const FixtureDisc disc = AudioDisc({1, 2});
  const FixtureImage image = WriteFixture(m_dir.path(), "old", disc);
  // The sheet's FILE line still says old.bin, which is gone after the renames. The BIN sharing the
  // sheet's new base name has to stand in for it.
  fs::rename(image.cuePath, m_dir.File("new.cue"));
  fs::rename(image.dataFiles[0], m_dir.File("new.bin"));
  const DWORD drive = Add(m_dir.File("new.cue"));
  ASSERT_EQ(BASS_CD_GetTracks(drive), 2u);
  EXPECT_TRUE(ReadTrack(drive, 0) == ExpectedTrackPcm(disc, 0));
}

TEST_F(DriveImageTest, FilesInSubfoldersAndWindowsSeparators) {
  const FixtureDisc disc = AudioDisc({1});
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", disc);
  fs::create_directory(m_dir.File("Audio"));
  fs::rename(image.dataFiles[0], m_dir.File("Audio/disc.bin"));
  // Both the backslash and the lower-case folder name differ from the path on disk, so each part
  // of the path has to be resolved, not just the file name.
  EditFile(image.cuePath, "\"disc.bin\"", "\"audio\\disc.bin\"");
  const DWORD drive = Add(image.cuePath);
  ASSERT_TRUE(BASS_CD_IsReady(drive));
  EXPECT_TRUE(ReadTrack(drive, 0) == ExpectedTrackPcm(disc, 0));
}

TEST_F(DriveImageTest, MixedFilesAndOtherAudioFormats) {
  // Tracks 1 and 2 share a BIN; track 3 is an AIFF; track 4 a WAVE that ends inside a sector.
  const FixtureDisc disc = AudioDisc({1, 0.4, 1.5, 0.2});
  const FixtureImage image = WriteFixture(m_dir.path(), "bin", disc);
  const std::vector<uint8_t> third = ExpectedTrackPcm(disc, 2);
  std::vector<uint8_t> fourth = ExpectedTrackPcm(disc, 3);
  fourth.resize(fourth.size() - 1000);  // 250 frames short of a whole sector
  WriteAiff(m_dir.File("third.aiff"), third);
  WriteWave(m_dir.File("fourth.wav"), fourth);
  const uint32_t secondStart = disc.tracks[0].sectors;
  const uint32_t binSectors = secondStart + disc.tracks[1].sectors;
  // The fixture wrote all four tracks into the BIN. Cut to 75 + 30 = 105 sectors it ends with
  // track 2, which has no later INDEX in this file to end it.
  fs::resize_file(image.dataFiles[0], uint64_t{binSectors} * kSectorBytes);
  // Replaces the fixture's sheet completely. Times start again at zero in each FILE, and track 2
  // starts at Msf(75), 00:01:00.
  WriteText(image.cuePath,
            "FILE \"bin.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 " +
                Msf(secondStart) +
                "\n"
                "FILE \"third.aiff\" AIFF\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n"
                "FILE \"fourth.wav\" WAVE\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n");
  const DWORD drive = Add(image.cuePath);
  ASSERT_EQ(BASS_CD_GetTracks(drive), 4u) << BASS_ErrorGetCode();
  for (uint32_t t = 0; t < 3; ++t) {
    EXPECT_EQ(BASS_CD_GetTrackLength(drive, t), disc.tracks[t].sectors * kSectorBytes) << t;
    EXPECT_TRUE(ReadTrack(drive, t) == ExpectedTrackPcm(disc, t)) << t;
  }
  // The last partial sector is kept, padded with silence.
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 3), disc.tracks[3].sectors * kSectorBytes);
  // The WAVE lacks 1000 bytes of its 15th sector; the expected PCM has zeros there, and the length
  // still counts 15 whole sectors.
  std::vector<uint8_t> padded = fourth;
  padded.resize(disc.tracks[3].sectors * kSectorBytes, 0);
  EXPECT_TRUE(ReadTrack(drive, 3) == padded);
}

// Track 2 claims 150 sectors but only 75 are left in the file. The image still loads, with that
// track shortened and track 1 untouched.
TEST_F(DriveImageTest, ABinCutShortShortensTheTrackRunningPastItsEnd) {
  FixtureDisc disc = AudioDisc({1, 2});
  disc.damage = FixtureDamage::TruncatedBin;
  const DWORD drive = AddDisc(disc);
  ASSERT_EQ(BASS_CD_GetTracks(drive), 2u);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), 75 * kSectorBytes);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 1), 75 * kSectorBytes);
  std::vector<uint8_t> expected = ExpectedTrackPcm(disc, 1);
  expected.resize(75 * kSectorBytes);
  EXPECT_TRUE(ReadTrack(drive, 1) == expected);
}

// The track's length was fixed when the image loaded, so sectors beyond the new end of the file
// still count as part of the track and reading them is an error, unlike reading at the track's
// end.
TEST_F(DriveImageTest, AReaderFailsWhenItsFileShrinksAfterLoading) {
  const FixtureDisc disc = AudioDisc({2});
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", disc);
  const DWORD drive = Add(image.cuePath);
  int error = 0;
  auto source = qm::engine::GetDrive(drive)->OpenTrack(0, &error);
  ASSERT_TRUE(source);
  fs::resize_file(image.dataFiles[0], 100 * kSectorBytes);
  std::vector<uint8_t> buffer(10 * kSectorBytes);
  // The sectors before the cut, 95 to 99, are still delivered; only a read that gets nothing at
  // all reports the failure.
  EXPECT_EQ(source->Read(95, 10, buffer.data(), &error), 5);
  EXPECT_EQ(source->Read(100, 10, buffer.data(), &error), -1);
  EXPECT_EQ(error, BASS_ERROR_FILEOPEN);
}

// Broken images are listed as drives that never become ready.
struct BrokenCase {
  // Becomes part of the test's name, so it has to be unique in the table and free of spaces and
  // punctuation.
  const char* name;
  // Runs on a complete fixture before the drive is added. A plain function pointer is enough
  // because the lambdas capture nothing.
  void (*damage)(const FixtureImage&);
};

// DriveTest supplies the fixture, so the parameter comes from WithParamInterface, which adds
// GetParam without a second test base class.
class BrokenImageTest : public DriveTest, public ::testing::WithParamInterface<BrokenCase> {};

// Adding a broken image still yields a drive with a description, like a real drive whose disc
// can't be read. Calls that need the disc then fail with BASS_ERROR_NOCD.
TEST_P(BrokenImageTest, IsListedButNeverReady) {
  FixtureDisc disc = AudioDisc({1, 2});
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", disc);
  GetParam().damage(image);
  const DWORD drive = Add(image.cuePath);
  EXPECT_STREQ(BASS_CD_GetDriveDescription(drive), "Virtual drive (CUE image)");
  EXPECT_FALSE(BASS_CD_IsReady(drive));
  EXPECT_EQ(BASS_CD_GetTracks(drive), kNone);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), kNone);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(BASS_CD_GetID(drive, BASS_CDID_TEXT), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  int error = 0;
  EXPECT_FALSE(qm::engine::GetDrive(drive)->OpenTrack(0, &error));
  EXPECT_EQ(error, BASS_ERROR_NOCD);
  // The tray still works.
  EXPECT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  // Closing the tray must not turn the damaged image into a ready disc.
  EXPECT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE));
  EXPECT_FALSE(BASS_CD_IsReady(drive));
}

// Touches the sheet only; the BIN stays as the fixture wrote it.
void Replace(const FixtureImage& image, const std::string& from, const std::string& to) {
  EditFile(image.cuePath, from, to);
}

// The tracks last 1 and 2 seconds, so track 2's INDEX 01 00:01:00 is the line most time cases
// alter. Frames end at 74 and seconds at 59, which makes 75 and 60 the first invalid values. At 70
// sectors the BIN ends before track 2 starts at 75, so there is nothing to shorten. A catalog of
// five digits instead of 13 refuses the whole sheet.
const BrokenCase kBrokenCases[] = {
    {"MissingBin", [](const FixtureImage& i) { fs::remove(i.dataFiles[0]); }},
    {"MissingSheet", [](const FixtureImage& i) { fs::remove(i.cuePath); }},
    {"BadFrames",
     [](const FixtureImage& i) { Replace(i, "INDEX 01 00:01:00", "INDEX 01 00:01:75"); }},
    {"BadSeconds",
     [](const FixtureImage& i) { Replace(i, "INDEX 01 00:01:00", "INDEX 01 00:60:00"); }},
    {"NotATime",
     [](const FixtureImage& i) { Replace(i, "INDEX 01 00:01:00", "INDEX 01 xx:yy:00"); }},
    {"BadTrackMode",
     [](const FixtureImage& i) { Replace(i, "TRACK 02 AUDIO", "TRACK 02 MODE3_FORM1"); }},
    {"NoFile", [](const FixtureImage& i) { Replace(i, "FILE \"disc.bin\" BINARY\n", ""); }},
    {"TimesGoBackwards",
     [](const FixtureImage& i) { Replace(i, "INDEX 01 00:01:00", "INDEX 01 00:00:00"); }},
    {"TrackBeyondTheFile",
     [](const FixtureImage& i) { fs::resize_file(i.dataFiles[0], 70 * kSectorBytes); }},
    {"BadCatalog",
     [](const FixtureImage& i) { WriteText(i.cuePath, "CATALOG 12345\n" + ReadText(i.cuePath)); }},
    {"NotASheet",
     [](const FixtureImage& i) {
       // The explicit length of 12 keeps the final zero byte, which a string built from the
       // literal alone would lose.
       WriteText(i.cuePath, std::string("\x01\x02\xFF garbage\0", 12));
     }},
    {"EmptySheet", [](const FixtureImage& i) { WriteText(i.cuePath, ""); }},
    {"NotAudioFile", [](const FixtureImage& i) { Replace(i, "BINARY", "WAVE"); }},
    {"SheetIsAFolder",
     [](const FixtureImage& i) {
       // The sheet has to go first, since a folder can't be created under a name a file still
       // holds.
       fs::remove(i.cuePath);
       fs::create_directory(i.cuePath);
     }},
};

// The lambda turns each case's name into the test's suffix, so a failure names the damage instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Damage, BrokenImageTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Track numbers on a CD have two digits, so 99 is the limit. Each track lasts 1/75 s, a single
// sector, which keeps the images small.
TEST_F(DriveImageTest, NinetyNineTracksAtMost) {
  const DWORD full = AddDisc(AudioDisc(std::vector<double>(99, 1.0 / 75)), "full");
  EXPECT_EQ(BASS_CD_GetTracks(full), 99u);
  EXPECT_EQ(BASS_CD_GetTrackLength(full, 98), kSectorBytes);
  // One track too many refuses the whole disc; the first 99 are not kept.
  const DWORD over = AddDisc(AudioDisc(std::vector<double>(100, 1.0 / 75)), "over");
  EXPECT_FALSE(BASS_CD_IsReady(over));
}

TEST_F(DriveImageTest, FixtureDamageVariantsAreRefused) {
  // TruncatedBin is not in this list because such an image loads with a shorter last track.
  for (FixtureDamage damage : {FixtureDamage::MissingBin, FixtureDamage::BadMsf}) {
    FixtureDisc disc = AudioDisc({1, 2});
    disc.damage = damage;
    const DWORD drive = AddDisc(disc, "damage" + std::to_string(static_cast<int>(damage)));
    EXPECT_FALSE(BASS_CD_IsReady(drive)) << static_cast<int>(damage);
    EXPECT_EQ(BASS_CD_GetTracks(drive), kNone);
  }
}

}  // namespace
}  // namespace qm::test
