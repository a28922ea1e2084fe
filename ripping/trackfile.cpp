#include "trackfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "rippinglog.h"
#include "tagwriter.h"

// How a file is proven: an encoder's exit status proves nothing (lame exits 0 when the disk
// fills as it writes its last frames, and a tag written in place can cut a file without an
// error), so the file is read back and its format's structure walked from the first byte to the
// last: every MP3 frame header valid and each frame whole, lame's Info frame present and its
// frame count equal to the frames found; every Ogg page whole, with a valid checksum, one stream
// from its first page to its end-of-stream page; a FLAC file's metadata whole and its last
// frame whole (its checksum). Decoding would cost more and prove less: the decoders play a cut
// file up to the cut without a word. An MP3 or Ogg file is read once from the page cache, a FLAC
// file only where its metadata's headers and its last frame lie; the walk does arithmetic on
// headers only.

namespace qm::ripping {

namespace {

using Bytes = QByteArray;

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint64_t Le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

AudioFileCheck Broken(const QString& problem) {
  return {false, false, problem};
}

AudioFileCheck Whole(uint64_t audioUnits, const QString& empty) {
  if (audioUnits == 0) return {true, false, empty};
  return {true, true, {}};
}

// --- MP3 (MPEG-1, 2 and 2.5 layer III, as lame writes it) ---------------------------------------

struct Mp3Frame {
  size_t length = 0;
  size_t sideInfo = 0;  // bytes of side information after the header
};

bool ParseMp3Header(const uint8_t* h, Mp3Frame* frame) {
  static constexpr int kRatesV1[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                     112, 128, 160, 192, 224, 256, 320};
  static constexpr int kRatesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static constexpr int kSampleRates[] = {44100, 48000, 32000};
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  const int version = (h[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const int layer = (h[1] >> 1) & 3;    // 1: layer III
  const int rateIndex = h[2] >> 4;
  const int sampleIndex = (h[2] >> 2) & 3;
  if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3)
    return false;
  const bool v1 = version == 3;
  const int kbps = v1 ? kRatesV1[rateIndex] : kRatesV2[rateIndex];
  const int sampleRate = kSampleRates[sampleIndex] >> (v1 ? 0 : version == 2 ? 1 : 2);
  const int padding = (h[2] >> 1) & 1;
  frame->length = size_t((v1 ? 144 : 72) * kbps * 1000 / sampleRate + padding);
  const bool mono = (h[3] >> 6) == 3;
  frame->sideInfo = v1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return frame->length > 4 + frame->sideInfo;
}

AudioFileCheck CheckMp3(const Bytes& bytes) {
  const auto* d = reinterpret_cast<const uint8_t*>(bytes.constData());
  size_t end = size_t(bytes.size());
  size_t at = 0;
  if (end >= 10 && std::memcmp(d, "ID3", 3) == 0) {
    const size_t tag = size_t(d[6] & 0x7F) << 21 | size_t(d[7] & 0x7F) << 14 |
                       size_t(d[8] & 0x7F) << 7 | size_t(d[9] & 0x7F);
    at = 10 + tag + ((d[5] & 0x10) ? 10 : 0);
    if (at > end) return Broken(QStringLiteral("the ID3 tag is cut short"));
  }
  if (end - at >= 128 && std::memcmp(d + end - 128, "TAG", 3) == 0) end -= 128;  // ID3v1
  uint64_t frames = 0;
  // What lame's Info frame says of the stream: its frames after the Info frame, its bytes from
  // the Info frame on, and the samples of encoder delay and padding in its LAME tag.
  int64_t counted = -1, countedBytes = -1, delayAndPadding = -1;
  const size_t firstFrame = at;
  uint64_t samplesPerFrame = 1152;
  for (bool first = true; at < end; first = false) {
    Mp3Frame frame;
    if (end - at < 4 || !ParseMp3Header(d + at, &frame))
      return Broken(first ? QStringLiteral("it holds no MP3 frame")
                          : QStringLiteral("no MP3 frame at byte %1 of %2").arg(at).arg(end));
    if (frame.length > end - at)
      return Broken(QStringLiteral("its last MP3 frame is cut short (%1 of %2 bytes)")
                        .arg(end - at)
                        .arg(frame.length));
    if (first) {
      // lame writes this frame empty first and fills it in when it has written the others.
      const uint8_t* info = d + at + 4 + frame.sideInfo;
      const uint8_t* infoEnd = d + at + frame.length;
      if (infoEnd - info < 8 ||
          (std::memcmp(info, "Info", 4) != 0 && std::memcmp(info, "Xing", 4) != 0))
        return Broken(QStringLiteral("lame never completed its Info frame"));
      const uint32_t fields = Be32(info + 4);
      const uint8_t* field = info + 8;
      auto next = [&](int bytes) {
        const uint8_t* at = field;
        field += bytes;
        return field <= infoEnd ? at : nullptr;
      };
      if (const uint8_t* f = (fields & 1) ? next(4) : nullptr) counted = Be32(f);
      if (const uint8_t* f = (fields & 2) ? next(4) : nullptr) countedBytes = Be32(f);
      if (fields & 4) next(100);  // seek table
      if (fields & 8) next(4);    // quality
      if (const uint8_t* tag = next(24); tag && std::memcmp(tag, "LAME", 4) == 0)
        delayAndPadding = (tag[21] << 4 | tag[22] >> 4) + ((tag[22] & 0x0F) << 8 | tag[23]);
      if (((d[at + 1] >> 3) & 3) != 3) samplesPerFrame = 576;  // MPEG-2 and 2.5
    } else {
      ++frames;
    }
    at += frame.length;
  }
  if (counted >= 0 && uint64_t(counted) != frames)
    return Broken(
        QStringLiteral("it holds %1 of the %2 MP3 frames lame wrote").arg(frames).arg(counted));
  if (countedBytes >= 0 && uint64_t(countedBytes) != at - firstFrame)
    return Broken(QStringLiteral("it holds %1 of the %2 bytes of MP3 frames lame wrote")
                      .arg(at - firstFrame)
                      .arg(countedBytes));
  // lame's file of no samples still holds a frame: its delay and padding.
  uint64_t samples = frames * samplesPerFrame;
  if (delayAndPadding >= 0)
    samples = samples > uint64_t(delayAndPadding) ? samples - uint64_t(delayAndPadding) : 0;
  return Whole(samples, QStringLiteral("it holds no MP3 audio"));
}

// --- Ogg (Vorbis, Opus) ---------------------------------------------------------------------

uint32_t OggCrc(uint32_t crc, const uint8_t* data, size_t length) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  for (size_t i = 0; i < length; ++i) crc = (crc << 8) ^ table[(crc >> 24) ^ data[i]];
  return crc;
}

AudioFileCheck CheckOgg(const Bytes& bytes) {
  const auto* d = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t end = size_t(bytes.size());
  size_t at = 0;
  uint32_t serial = 0;
  uint32_t sequence = 0;
  uint64_t preSkip = 0, lastGranule = 0;
  bool ended = false;
  for (; at < end; ++sequence) {
    if (end - at < 27 || std::memcmp(d + at, "OggS", 4) != 0 || d[at + 4] != 0)
      return Broken(at == 0 ? QStringLiteral("it is not an Ogg file")
                            : QStringLiteral("no Ogg page at byte %1 of %2").arg(at).arg(end));
    const size_t segments = d[at + 26];
    if (end - at < 27 + segments) return Broken(QStringLiteral("its last Ogg page is cut short"));
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += d[at + 27 + i];
    const size_t length = 27 + segments + body;
    if (end - at < length) return Broken(QStringLiteral("its last Ogg page is cut short"));
    const uint8_t* p = d + at;
    const uint32_t stored =
        uint32_t(p[22]) | uint32_t(p[23]) << 8 | uint32_t(p[24]) << 16 | uint32_t(p[25]) << 24;
    // The checksum is taken with its own four bytes as zeros.
    static constexpr uint8_t kZeros[4] = {};
    const uint32_t crc = OggCrc(OggCrc(OggCrc(0, p, 22), kZeros, 4), p + 26, length - 26);
    if (crc != stored) return Broken(QStringLiteral("the Ogg page at byte %1 is damaged").arg(at));
    const uint8_t flags = d[at + 5];
    const uint32_t pageSerial = uint32_t(d[at + 14]) | uint32_t(d[at + 15]) << 8 |
                                uint32_t(d[at + 16]) << 16 | uint32_t(d[at + 17]) << 24;
    const uint32_t pageSequence = uint32_t(d[at + 18]) | uint32_t(d[at + 19]) << 8 |
                                  uint32_t(d[at + 20]) << 16 | uint32_t(d[at + 21]) << 24;
    if (at == 0) {
      const uint8_t* packet = d + at + 27 + segments;
      serial = pageSerial;
      if (!(flags & 0x02)) return Broken(QStringLiteral("its first Ogg page begins no stream"));
      if (body >= 7 && std::memcmp(packet, "\x01vorbis", 7) == 0)
        preSkip = 0;
      else if (body >= 12 && std::memcmp(packet, "OpusHead", 8) == 0)
        preSkip = uint64_t(packet[10]) | uint64_t(packet[11]) << 8;
      else
        return Broken(QStringLiteral("its Ogg stream is neither Vorbis nor Opus"));
    } else if (ended || pageSerial != serial || pageSequence != sequence || (flags & 0x02)) {
      return Broken(QStringLiteral("the Ogg page at byte %1 is out of place").arg(at));
    }
    const uint64_t granule = Le64(d + at + 6);
    if (granule != ~uint64_t{0}) lastGranule = granule;
    ended = flags & 0x04;
    at += length;
  }
  if (!ended) return Broken(QStringLiteral("its Ogg stream has no end (EOS not set)"));
  return Whole(lastGranule > preSkip ? lastGranule - preSkip : 0,
               QStringLiteral("its Ogg stream holds no audio"));
}

// --- FLAC -----------------------------------------------------------------------------------

uint16_t FlacCrc16(const uint8_t* data, size_t length) {
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= uint16_t(data[i]) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? uint16_t(crc << 1 ^ 0x8005) : crc << 1;
  }
  return crc;
}

// The parts of a file that the FLAC check reads, each read when it is asked for: the head in one
// read, a block header past it when a block runs on (a picture, a large padding), the last
// frame's window. What lies between is never read.
class FileParts {
 public:
  explicit FileParts(QFile& file) : m_file(file), m_size(size_t(file.size())) {}
  size_t Size() const { return m_size; }
  // The `n` bytes at `at` (inside the file), valid until the next call; null when they cannot be
  // read.
  const uint8_t* At(size_t at, size_t n) {
    if (n > m_size || at > m_size - n) return nullptr;
    if (at < m_from || at + n > m_from + size_t(m_bytes.size())) {
      if (!Load(at, std::max(n, kReadBytes))) return nullptr;
    }
    return reinterpret_cast<const uint8_t*>(m_bytes.constData()) + (at - m_from);
  }
  AudioFileCheck Unreadable() const {
    return Broken(QStringLiteral("it cannot be read: %1").arg(m_file.errorString()));
  }

 private:
  static constexpr size_t kReadBytes = size_t{64} << 10;
  bool Load(size_t at, size_t n) {
    n = std::min(n, m_size - at);
    m_from = at;
    m_bytes = m_file.seek(qint64(at)) ? m_file.read(qint64(n)) : Bytes();
    return n > 0 && size_t(m_bytes.size()) == n;
  }

  QFile& m_file;
  const size_t m_size;
  size_t m_from = 0;
  Bytes m_bytes;
};

struct FlacHead {
  size_t framesAt = 0;  // the first frame's offset
  size_t maxFrame = 0;  // STREAMINFO's maximum frame size, 0 when unknown
  uint64_t samples = 0;
};

// Walks the metadata blocks by their headers; of their bodies only STREAMINFO's is read.
std::optional<AudioFileCheck> WalkFlacMetadata(FileParts& file, FlacHead* head) {
  const size_t end = file.Size();
  size_t at = 4;
  for (bool last = false, first = true; !last; first = false) {
    if (end - at < 4) return Broken(QStringLiteral("its FLAC metadata is cut short"));
    const uint8_t* h = file.At(at, 4);
    if (!h) return file.Unreadable();
    const int type = h[0] & 0x7F;
    last = h[0] & 0x80;
    const size_t length = size_t(h[1]) << 16 | size_t(h[2]) << 8 | h[3];
    if (end - at - 4 < length) return Broken(QStringLiteral("its FLAC metadata is cut short"));
    if (first) {
      if (type != 0 || length < 34)
        return Broken(QStringLiteral("it has no FLAC stream information"));
      const uint8_t* info = file.At(at + 4, 34);
      if (!info) return file.Unreadable();
      head->maxFrame = size_t(info[7]) << 16 | size_t(info[8]) << 8 | info[9];
      head->samples = uint64_t(info[13] & 0x0F) << 32 | Be32(info + 14);
    }
    at += 4 + length;
  }
  head->framesAt = at;
  return std::nullopt;
}

// Whether the `n` bytes at `d`, the file's last, end with a whole frame: one that starts in them
// and whose checksum covers the bytes up to it.
bool EndsWithWholeFlacFrame(const uint8_t* d, size_t n) {
  const uint16_t stored = uint16_t(d[n - 2] << 8 | d[n - 1]);
  for (size_t q = n - 2; q-- > 0;) {
    if (d[q] == 0xFF && (d[q + 1] & 0xFE) == 0xF8 && FlacCrc16(d + q, n - 2 - q) == stored)
      return true;
  }
  return false;
}

AudioFileCheck CheckFlac(FileParts& file) {
  const size_t end = file.Size();
  if (end < 4) return Broken(QStringLiteral("it is not FLAC"));
  const uint8_t* magic = file.At(0, 4);
  if (!magic) return file.Unreadable();
  if (std::memcmp(magic, "fLaC", 4) != 0) return Broken(QStringLiteral("it is not FLAC"));
  FlacHead head;
  if (auto broken = WalkFlacMetadata(file, &head)) return *broken;
  const size_t at = head.framesAt;
  if (end - at < 2) return Broken(QStringLiteral("no FLAC frame follows its metadata"));
  const uint8_t* sync = file.At(at, 2);
  if (!sync) return file.Unreadable();
  if (sync[0] != 0xFF || (sync[1] & 0xFE) != 0xF8)
    return Broken(QStringLiteral("no FLAC frame follows its metadata"));
  // The last frame lies within the largest frame's length of the end.
  const size_t window = head.maxFrame ? head.maxFrame : size_t{1} << 20;
  const size_t from = end - at > window ? end - window : at;
  const uint8_t* tail = file.At(from, end - from);
  if (!tail) return file.Unreadable();
  if (!EndsWithWholeFlacFrame(tail, end - from))
    return Broken(QStringLiteral("its last FLAC frame is cut short"));
  return Whole(head.samples, QStringLiteral("it holds no samples"));
}

// MP3 and Ogg are walked frame by frame, page by page, from a copy of the whole file.
AudioFileCheck CheckWholeFile(QFile& file, AudioFileCheck (*check)(const Bytes&)) {
  const Bytes bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return Broken(QStringLiteral("it cannot be read: %1").arg(file.errorString()));
  if (bytes.isEmpty()) return Broken(QStringLiteral("it is empty"));
  return check(bytes);
}

AudioFileCheck CheckFlacFile(QFile& file) {
  if (file.size() == 0) return Broken(QStringLiteral("it is empty"));
  FileParts parts(file);
  return CheckFlac(parts);
}

}  // namespace

AudioFileCheck CheckAudioFile(const QString& path, const QString& namedLike) {
  const QString kind = QFileInfo(namedLike).suffix().toLower();
  AudioFileCheck (*check)(const Bytes&) = nullptr;
  if (kind == QLatin1String("mp3")) check = CheckMp3;
  if (kind == QLatin1String("ogg") || kind == QLatin1String("opus")) check = CheckOgg;
  const bool flac = kind == QLatin1String("flac");
  if (!check && !flac) return {true, true, {}};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return Broken(QStringLiteral("it cannot be read: %1").arg(file.errorString()));
  return flac ? CheckFlacFile(file) : CheckWholeFile(file, check);
}

FinishedFile FinishTrackFile(OutputFile& file, const TrackTagSource& tags, bool stopped) {
  const QString& path = file.TempPath();
  const QString& name = file.FinalPath();
  FileError error;
  if (!file.Close(&error)) {
    file.Discard();
    return {FinishedFile::Failed, error.description};
  }
  // The encoder's file first, so that a failure is put down to the right cause.
  AudioFileCheck check = CheckAudioFile(path, name);
  if (check.complete && check.holdsAudio && tags.disc) {
    QString why;
    if (!tagging::WriteTags(path, name, *tags.disc, tags.number, &why)) {
      file.Discard();
      return {FinishedFile::Failed, why};
    }
    check = CheckAudioFile(path, name);
    if (!check.complete)
      check.problem = QStringLiteral("writing its tags cut it: ") + check.problem;
  }
  if (!check.complete || !check.holdsAudio) {
    qCWarning(lcRipping).noquote() << name << "is not kept:" << check.problem;
    file.Discard();
    if (stopped) return {FinishedFile::NotKept, check.problem};
    return {FinishedFile::Failed, check.problem};
  }
  if (!file.Commit(&error)) return {FinishedFile::Failed, error.description};
  return {FinishedFile::InPlace, {}};
}

}  // namespace qm::ripping
