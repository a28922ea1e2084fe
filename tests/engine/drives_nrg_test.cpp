// NRG images as drives: their tracks and PCM, and damaged footers and chunks, which are refused
// before libcdio reads them.
#include "drives_support.h"
#include "nrgfixture.h"

namespace qm::test {
namespace {

using NrgImageTest = DriveTest;

// Goes through a string built from the byte range, so zero bytes reach the file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// Overwrites four bytes in place, most significant first, and doesn't grow the vector: at + 4 must
// not exceed its size.
void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Searches from the back, so a chunk id near the end is found before equal bytes in the audio. The
// image must be longer than four bytes. A missing id records a failure and returns 0, and the
// caller carries on.
size_t Find(const std::vector<uint8_t>& bytes, const char* id) {
  for (size_t i = bytes.size() - 4; i-- > 0;)
    if (std::equal(id, id + 4, bytes.begin() + static_cast<long>(i))) return i;
  ADD_FAILURE() << id << " not found";
  return 0;
}

TEST_F(NrgImageTest, ReadsEveryTrack) {
  const FixtureDisc disc = AudioDisc({1, 2});
  std::vector<uint8_t> audio;
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    const std::vector<uint8_t> pcm = ExpectedTrackPcm(disc, i);
    audio.insert(audio.end(), pcm.begin(), pcm.end());
  }
  // The sector counts have to agree with the PCM: 1 s and 2 s are 75 and 150 sectors, stored back
  // to back.
  WriteBytes(m_dir.File("disc.nrg"), NrgImage({75, 150}, audio));
  const DWORD drive = Add(m_dir.File("disc.nrg"));
  ASSERT_TRUE(BASS_CD_IsReady(drive)) << BASS_CD_GetDriveError(drive);
  ASSERT_EQ(BASS_CD_GetTracks(drive), 2u);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 1), 150 * kSectorBytes);
  EXPECT_EQ(ReadTrack(drive, 0), ExpectedTrackPcm(disc, 0));
  EXPECT_EQ(ReadTrack(drive, 1), ExpectedTrackPcm(disc, 1));
}

struct NrgDamage {
  const char* name;
  // Edits the image in memory before it is written, and may change its length.
  void (*damage)(std::vector<uint8_t>& image);
  const char* reason;  // after "<path>: damaged NRG image: "
};

// The footer is the last 12 bytes, with the chunk list's offset in its final four. In a chunk the
// size follows the four-byte id and the content starts at 8. Each case keeps the rest consistent,
// so that the intended check is the one that answers.
const NrgDamage kDamages[] = {
    {"NoFooter", [](std::vector<uint8_t>& i) { i.erase(i.end() - 12, i.end()); },
     "no NRG footer at the end of the file"},
    {"FooterPointsPastTheEnd",
     [](std::vector<uint8_t>& i) { PutBe32(i, i.size() - 4, static_cast<uint32_t>(i.size())); },
     "the footer points outside the file"},
    {"FooterTooLong",
     [](std::vector<uint8_t>& i) {
       // Offset 0 lies inside the file, but the 5000 added bytes leave a far longer stretch before
       // the footer than a chunk list needs. It is refused with the same words as an offset past
       // the end.
       i.insert(i.begin() + 16, 5000, 0);
       PutBe32(i, i.size() - 4, 0);
     },
     "the footer points outside the file"},
    {"ChunkRunsPastTheEnd",
     [](std::vector<uint8_t>& i) { PutBe32(i, Find(i, "DAOX") + 4, 0xFFFFFF00u); },
     "chunk DAOX runs past the end of the file"},
    {"OddTrackListEntries",
     [](std::vector<uint8_t>& i) {
       // Cuts the eighth 8-byte entry and lowers the size from 64 to 56, so the next chunk still
       // follows directly and only the odd count is wrong.
       const size_t at = Find(i, "CUEX");
       PutBe32(i, at + 4, 7 * 8);
       i.erase(i.begin() + static_cast<long>(at + 8 + 7 * 8),
               i.begin() + static_cast<long>(at + 8 + 8 * 8));
       PutBe32(i, i.size() - 4, 16);
     },
     "track list entries do not come in pairs"},
    {"NoTrackList",
     [](std::vector<uint8_t>& i) {
       // Only the id changes. With its size intact the chunk can be stepped over, and the list
       // ends without a track list.
       std::copy_n("CUEZ", 4, i.begin() + static_cast<long>(Find(i, "CUEX")));
     },
     "no track list (CUEX, CUES, ETNF or ETN2 chunk)"},
    {"ShortDiscAtOnceChunk",
     [](std::vector<uint8_t>& i) {
       // Keeps the 22 bytes at the start of the chunk and removes both 42-byte track records,
       // while CUEX still lists two tracks.
       const size_t at = Find(i, "DAOX");
       PutBe32(i, at + 4, 22);
       i.erase(i.begin() + static_cast<long>(at + 8 + 22),
               i.begin() + static_cast<long>(at + 8 + 22 + 2 * 42));
     },
     "the disc-at-once chunk is shorter than its track list"},
    {"NoEndChunk",
     [](std::vector<uint8_t>& i) {
       // Removes the id and size of the end chunk, so the walk runs into the footer. Both
       // positions are found before erase changes anything.
       i.erase(i.begin() + static_cast<long>(Find(i, "END!")),
               i.begin() + static_cast<long>(Find(i, "END!") + 8));
     },
     "a footer inside the chunk list"},
    {"LeadInMissing", [](std::vector<uint8_t>& i) { PutBe32(i, Find(i, "CUEX") + 12, 0); },
     "the first track list entry is not the lead-in"},
};

class NrgDamageTest : public DriveTest, public ::testing::WithParamInterface<NrgDamage> {};

TEST_P(NrgDamageTest, IsRefusedWithTheReason) {
  // No audio is needed, as the refusal comes from the chunks and the footer.
  std::vector<uint8_t> image = NrgImage({75, 150}, {});
  GetParam().damage(image);
  const std::string path = m_dir.File("disc.nrg");
  WriteBytes(path, image);
  const DWORD drive = Add(path);
  EXPECT_FALSE(BASS_CD_IsReady(drive));
  // Compares the whole message, path included, so an image refused for a different reason fails
  // the test.
  EXPECT_EQ(std::string(BASS_CD_GetDriveError(drive)),
            path + ": damaged NRG image: " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Images, NrgDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Every byte of the chunks and the footer set to a few values: the image loads or is refused,
// and a loaded one reads or fails its reads; nothing else happens.
TEST_F(NrgImageTest, EveryChangedByteOfItsChunksIsHandled) {
  const std::vector<uint8_t> good = NrgImage({75, 150}, {});
  // Without audio the chunk list starts at offset 16; the bytes before it are left alone.
  const size_t chunks = 16;
  const std::string path = m_dir.File("disc.nrg");
  int refused = 0, loaded = 0;
  for (size_t at = chunks; at < good.size(); ++at) {
    // All bits clear, all bits set, and the top bit flipped, which turns small sizes and offsets
    // into huge ones.
    for (const uint8_t value :
         {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(good[at] ^ 0x80)}) {
      // An unchanged byte would only load the good image again and inflate the loaded count.
      if (value == good[at]) continue;
      std::vector<uint8_t> image = good;
      image[at] = value;
      WriteBytes(path, image);
      const DWORD drive = BASS_CD_AddImage(path.c_str());
      ASSERT_NE(drive, kNone);
      if (!BASS_CD_IsReady(drive)) {
        // A refusal has to come with a reason.
        EXPECT_NE(std::string(BASS_CD_GetDriveError(drive)), "") << "byte " << at;
        ++refused;
        continue;
      }
      ++loaded;
      int error = 0;
      // The results of opening and reading are not checked, since either outcome is acceptable for
      // a changed image.
      if (auto source = engine::GetDrive(drive)->OpenTrack(0, &error)) {
        std::vector<uint8_t> sector(kSectorBytes);
        source->Read(0, 1, sector.data(), &error);
      }
    }
    // Drops the drives added for this byte, so no more than three exist at a time.
    BASS_CD_ResetDrives();
  }
  // Both outcomes occur: the check is neither blind nor refusing everything.
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace qm::test
