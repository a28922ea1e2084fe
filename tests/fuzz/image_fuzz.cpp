// Fuzzes the disc image loader with CUE sheets, cdrdao TOC files and NRG images, through the
// engine's real drive list and sector readers. The first input byte picks the kind (0 CUE, 1 TOC,
// 2 NRG), the rest is the image file. The data files the sheets name are written once, at start.
//
// The custom mutator starts from valid images of each kind and inserts, deletes or changes one
// line or one byte (or a big-endian number, for NRG chunk sizes and offsets), so that most inputs
// stay close enough to an image to reach the deeper checks.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bass.h"
#include "cddrive.h"
#include "nrgfixture.h"
#include "tocpaths.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// libcue keeps the half-built disc of a sheet it cannot parse; libcdio leaks its file handle
// when a TOC does not parse.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libcue.so\nleak:libcdio.so\n";
}

namespace {

constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kTrackSectors[] = {10, 20, 5};
const char* const kExtensions[] = {"cue", "toc", "nrg"};

std::string g_dir;

void Require(bool condition) {
  if (!condition) std::abort();
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The valid images the mutator starts from, each after its kind byte.
std::vector<std::vector<uint8_t>> Seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  const std::string cue =
      "CATALOG 0123456789012\nREM GENRE Test\nPERFORMER \"Artist\"\nTITLE \"Album\"\nFILE "
      "\"disc.bin\" BINARY\n"
      "  TRACK 01 AUDIO\n    TITLE \"One\"\n    ISRC GBAYE0000001\n"
      "    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    PERFORMER \"Guest\"\n    INDEX 00 00:00:05\n    INDEX 01 00:00:10\n"
      "  TRACK 03 AUDIO\n    FLAGS DCP\n    INDEX 01 00:00:30\n"
      "FILE \"disc.wav\" WAVE\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n";
  const std::string toc =
      "CD_DA\n\nCD_TEXT {\n  LANGUAGE_MAP { 0 : EN }\n  LANGUAGE 0 {\n    TITLE \"Album\"\n  }\n}\n"
      "\n// a comment\nTRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"One\" } }\n"
      "FILE \"disc.bin\" 0 00:00:10\n"
      "TRACK AUDIO\nPREGAP 00:00:02\nAUDIOFILE \"disc.bin\" SWAP 00:00:10 00:00:20\n"
      "TRACK AUDIO\nSILENCE 00:00:01\nFILE \"disc.wav\" 0\n";
  std::vector<uint8_t> entry{0};
  const std::vector<uint8_t> cueBytes = Bytes(cue), tocBytes = Bytes(toc);
  seeds.push_back(entry);
  seeds.back().insert(seeds.back().end(), cueBytes.begin(), cueBytes.end());
  seeds.push_back({1});
  seeds.back().insert(seeds.back().end(), tocBytes.begin(), tocBytes.end());
  for (const std::vector<uint32_t>& tracks :
       {std::vector<uint32_t>{10, 20, 5}, std::vector<uint32_t>{7}}) {
    const std::vector<uint8_t> nrg = qm::test::NrgImage(tracks, {});
    seeds.push_back({2});
    seeds.back().insert(seeds.back().end(), nrg.begin(), nrg.end());
  }
  return seeds;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Reads a few sectors at the start and the end of every audio track.
void ReadTracks(DWORD drive) {
  const DWORD count = BASS_CD_GetTracks(drive);
  Require(count != static_cast<DWORD>(-1) && count >= 1 && count <= 99);
  BASS_CD_TOC toc{};
  Require(BASS_CD_GetTOC(drive, BASS_CD_TOC_LBA, &toc));
  if (const char* text = BASS_CD_GetID(drive, BASS_CDID_TEXT)) Require(text[0] != 0);
  if (const char* upc = BASS_CD_GetID(drive, BASS_CDID_UPC)) Require(std::strlen(upc) == 13);
  std::vector<uint8_t> buffer(4 * kSectorBytes);
  for (DWORD t = 0; t < count; ++t) {
    if (const char* isrc = BASS_CD_GetID(drive, BASS_CDID_ISRC + t))
      Require(std::strlen(isrc) == 12);
    Require(BASS_CD_GetTrackPregap(drive, t) % kSectorBytes == 0);
    const DWORD bytes = BASS_CD_GetTrackLength(drive, t);
    if (bytes == static_cast<DWORD>(-1)) continue;
    Require(bytes > 0 && bytes % kSectorBytes == 0);
    const uint32_t sectors = bytes / kSectorBytes;
    int error = 0;
    auto source = qm::engine::GetDrive(drive)->OpenTrack(t, &error);
    if (!source) continue;
    for (const uint32_t first : {0u, sectors > 4 ? sectors - 4 : 0u, sectors}) {
      const int got = source->Read(first, 4, buffer.data(), &error);
      Require(got >= -1 && got <= 4);
      if (got >= 0) Require(first + static_cast<uint32_t>(got) <= sectors);
    }
  }
}

// Splits into lines, each with its newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

const char* const kJunkLines[] = {"TRACK 05 AUDIO\n",
                                  "INDEX 01 00:00:00\n",
                                  "INDEX 00 99:59:74\n",
                                  "FILE \"disc.bin\" MOTOROLA\n",
                                  "TITLE \"Blue Monday (12\" Version)\"\n",
                                  "REM\n",
                                  "\"\n",
                                  "FILE\n",
                                  "TRACK AUDIO\n",
                                  "TRACK MODE1\n",
                                  "TRACK\n",
                                  "TRACK // AUDIO\n",
                                  "DATAFILE \"disc.bin\"\n",
                                  "ZERO 00:00:01\n",
                                  "START 00:00:01\n",
                                  "CD_TEXT {\n",
                                  "}\n",
                                  "FILE \"disc.bin\" #100 0\n",
                                  "PREGAP 00:00:01\n",
                                  "CATALOG 1234567890123\n",
                                  "ISRC \"ABCDE1234567\"\n",
                                  "\x01\n",
                                  "\n",
                                  "TRACK 99 AUDIO\n",
                                  "INDEX 01 00:00:01\n"};

std::string MutateLines(std::string text, std::minstd_rand& rng) {
  std::vector<std::string> lines = Lines(text);
  const size_t at = lines.empty() ? 0 : rng() % lines.size();
  switch (rng() % 4) {
    case 0:  // insert a line
      lines.insert(
          lines.begin() + static_cast<long>(lines.empty() ? 0 : rng() % (lines.size() + 1)),
          rng() % 2 || lines.empty() ? std::string(kJunkLines[rng() % std::size(kJunkLines)])
                                     : lines[at]);
      break;
    case 1:  // delete a line
      if (!lines.empty()) lines.erase(lines.begin() + static_cast<long>(at));
      break;
    case 2:  // change a character of a line
      if (!lines.empty() && !lines[at].empty())
        lines[at][rng() % lines[at].size()] = "\" 0:9AZ\t\\/#{}\xFF\x00"[rng() % 16];
      break;
    default:  // replace a line
      if (!lines.empty()) lines[at] = kJunkLines[rng() % std::size(kJunkLines)];
      break;
  }
  std::string out;
  for (const std::string& line : lines) out += line;
  return out;
}

void MutateBytes(std::vector<uint8_t>& body, std::minstd_rand& rng, bool nearTheEnd) {
  // NRG structures sit in the last few hundred bytes.
  const size_t window = nearTheEnd ? std::min<size_t>(body.size(), 512) : body.size();
  const size_t at = body.empty() ? 0 : body.size() - window + rng() % window;
  switch (rng() % 4) {
    case 0: body.insert(body.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
    case 1:
      if (!body.empty()) body.erase(body.begin() + static_cast<long>(at));
      break;
    case 2:
      if (!body.empty()) body[at] = static_cast<uint8_t>(rng());
      break;
    default:  // a big-endian number: a size, count or offset
      if (at + 4 <= body.size()) {
        const uint32_t values[] = {
            0, 1, 0xFFFFFFFFu, 0x80000000u, 8, 22, 42, 4096, static_cast<uint32_t>(rng())};
        const uint32_t v = values[rng() % std::size(values)];
        for (int i = 0; i < 4; ++i) body[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
      }
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/quillmere-image-fuzz-XXXXXX";
  Require(mkdtemp(pattern) != nullptr);
  g_dir = pattern;
  uint32_t total = 0;
  for (uint32_t s : kTrackSectors) total += s;
  std::vector<uint8_t> pcm(size_t{total} * kSectorBytes);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<uint8_t>(i * 131 + i / 2352);
  WriteFile(g_dir + "/disc.bin", pcm);
  // A WAVE file of 3 sectors.
  std::vector<uint8_t> wav = Bytes(std::string("RIFF") + std::string(4, '\0') + "WAVEfmt ");
  const uint8_t fmt[] = {16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
  wav.insert(wav.end(), std::begin(fmt), std::end(fmt));
  const uint32_t dataBytes = 3 * kSectorBytes;
  const std::string data = "data";
  wav.insert(wav.end(), data.begin(), data.end());
  for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(dataBytes >> (8 * i)));
  wav.insert(wav.end(), pcm.begin(), pcm.begin() + dataBytes);
  const uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
  for (int i = 0; i < 4; ++i) wav[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  WriteFile(g_dir + "/disc.wav", wav);
  // Relative names in sheets resolve against the image's folder, not this one; stay out of it.
  Require(chdir("/") == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string path = g_dir + "/image." + kExtensions[data[0] % 3];
  WriteFile(path, std::vector<uint8_t>(data + 1, data + size));
  const DWORD drive = BASS_CD_AddImage(path.c_str());
  Require(drive != static_cast<DWORD>(-1));
  const char* error = BASS_CD_GetDriveError(drive);
  Require(error != nullptr);
  if (BASS_CD_IsReady(drive)) {
    Require(*error == 0);
    // An accepted TOC has as many tracks as TRACK statements with their mode.
    if (data[0] % 3 == 1) {
      std::vector<qm::engine::TocTrack> statements;
      qm::engine::ScanTocFiles(std::string(data + 1, data + size), &statements);
      const auto withMode =
          std::count_if(statements.begin(), statements.end(),
                        [](const qm::engine::TocTrack& track) { return !track.mode.empty(); });
      Require(BASS_CD_GetTracks(drive) == static_cast<DWORD>(withMode));
    }
    ReadTracks(drive);
  } else {
    // A refused image always says why, naming itself.
    Require(std::strncmp(error, path.c_str(), path.size()) == 0);
  }
  BASS_CD_ResetDrives();
  std::remove(path.c_str());
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  std::minstd_rand rng(seed);
  static const std::vector<std::vector<uint8_t>> seeds = Seeds();
  std::vector<uint8_t> input(data, data + size);
  if (input.empty() || input[0] > 2 || rng() % 32 == 0) input = seeds[rng() % seeds.size()];
  const uint8_t kind = input[0];
  std::vector<uint8_t> body(input.begin() + 1, input.end());
  const unsigned steps = 1 + rng() % 3;
  for (unsigned i = 0; i < steps; ++i) {
    const unsigned choice = rng() % 8;
    if (kind < 2 && choice < 5) {
      const std::string text = MutateLines(std::string(body.begin(), body.end()), rng);
      body.assign(text.begin(), text.end());
    } else if (choice < 7) {
      MutateBytes(body, rng, kind == 2);
    } else {
      body.resize(body.size() + 16);
      body.resize(LLVMFuzzerMutate(body.data(), body.size() - 16, body.size()));
    }
  }
  if (body.size() + 1 > maxSize) body.resize(maxSize - 1);
  data[0] = kind;
  if (!body.empty()) std::memcpy(data + 1, body.data(), body.size());
  return body.size() + 1;
}
