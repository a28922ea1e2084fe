/*
 * Checks, reads and rewrites the audio files of a rip so that a repair plan can be applied to
 * their samples. ProbeTrackAudio accepts a file and fills the TrackAudio that WriteRepairedTrack
 * later takes. A WAV file is copied byte for byte with the plan applied to its sample bytes, while
 * a FLAC file is decoded, repaired, encoded again and given its tags. In both, `firstByte` is the
 * position in the plan of the track's first PCM byte. The new audio goes to `out`, and the
 * original is only read.
 */
#include "repairaudio.h"

#include <sndfile.h>
#include <taglib/flacfile.h>
#include <taglib/tpropertymap.h>

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "flacencoder.h"

namespace qm::cli {

namespace {

// 588 stereo samples make one CD sector, so a block is 64 sectors: 37,632 frames or 150,528 bytes.
constexpr sf_count_t kBlockFrames = 588 * 64;

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// libsndfile wants the format field to be zero when it opens a file for reading, hence the reset
// of `info`. After a failed open there is no handle, and sf_strerror(nullptr) gives the reason.
SndfileHandle OpenRead(const QString& path, SF_INFO* info, QString* error) {
  *info = SF_INFO{};
  SndfileHandle file(sf_open(QFile::encodeName(path).constData(), SFM_READ, info));
  if (!file) Fail(error, QStringLiteral("%1 cannot be read: %2").arg(path, sf_strerror(nullptr)));
  return file;
}

// `count` is in single samples, two per stereo frame. The bytes come out low first on any machine:
// -2 is 0xFFFE and becomes FE FF.
void ToLittleEndian(const std::vector<int16_t>& samples, size_t count, std::vector<uint8_t>* out) {
  out->resize(count * 2);
  for (size_t i = 0; i < count; ++i) {
    (*out)[2 * i] = uint8_t(uint16_t(samples[i]) & 0xff);
    (*out)[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
  }
}

// Where the WAV file's sample bytes lie: the "data" chunk after the RIFF chunks before it.
bool FindWaveData(QFile* file, qint64* start, qint64* length) {
  const QByteArray head = file->read(12);
  if (head.size() != 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return false;
  // The first chunk follows the 12-byte RIFF header.
  qint64 at = 12;
  while (file->seek(at)) {
    const QByteArray chunk = file->read(8);
    if (chunk.size() != 8) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(chunk.constData() + 4);
    const qint64 size =
        qint64(p[0]) | (qint64(p[1]) << 8) | (qint64(p[2]) << 16) | (qint64(p[3]) << 24);
    // The length is cut to what the file really holds, so a size field that is too large cannot
    // point past the end.
    if (chunk.startsWith("data")) {
      *start = at + 8;
      *length = std::min(size, file->size() - *start);
      return true;
    }
    // Chunks are padded to an even length: one at 12 with 15 bytes of content is followed by the
    // next at 12 + 8 + 15 + 1 = 36.
    at += 8 + size + (size & 1);
  }
  return false;
}

bool WriteWave(const TrackAudio& audio, uint64_t firstByte, const ctdb::RepairPlan& plan,
               ripping::OutputFile* out, QString* error) {
  QFile in(audio.path);
  qint64 dataStart = 0, dataLength = 0;
  // FindWaveData moves the read position, so the file is rewound for the header to be copied too.
  if (!in.open(QIODevice::ReadOnly) || !FindWaveData(&in, &dataStart, &dataLength) || !in.seek(0))
    return Fail(error, QStringLiteral("%1 is not a WAV file").arg(audio.path));
  ripping::FileError fileError;
  for (qint64 at = 0; at < in.size();) {
    QByteArray block = in.read(1 << 20);
    if (block.isEmpty()) return Fail(error, QStringLiteral("%1 cannot be read").arg(audio.path));
    // The part of the block that holds samples.
    const qint64 from = std::max(at, dataStart),
                 to = std::min(at + block.size(), dataStart + dataLength);
    // With samples from byte 44, the first 1 MiB block is repaired from its byte 44 on, at plan
    // position `firstByte`; the second is repaired from its start, at `firstByte` + 1,048,532. A
    // block with no sample bytes is copied unchanged.
    if (from < to)
      plan.Apply(firstByte + uint64_t(from - dataStart),
                 reinterpret_cast<uint8_t*>(block.data()) + (from - at), size_t(to - from));
    if (!out->Write(block.constData(), size_t(block.size()), &fileError))
      return Fail(error, fileError.description);
    at += block.size();
  }
  return true;
}

// The original's Vorbis comments and pictures, into the new file.
bool CopyFlacTags(const QString& from, const QString& to, QString* error) {
  TagLib::FLAC::File original(QFile::encodeName(from).constData());
  TagLib::FLAC::File repaired(QFile::encodeName(to).constData());
  if (!original.isValid() || !repaired.isValid())
    return Fail(error, QStringLiteral("the tags of %1 cannot be copied").arg(from));
  repaired.setProperties(original.properties());
  // The original file object owns its pictures, so each is rebuilt from its rendered bytes;
  // `repaired` takes ownership of the new one.
  for (const TagLib::FLAC::Picture* picture : original.pictureList())
    repaired.addPicture(new TagLib::FLAC::Picture(picture->render()));
  if (!repaired.save())
    return Fail(error, QStringLiteral("the tags of %1 cannot be copied").arg(from));
  return true;
}

bool WriteFlac(const TrackAudio& audio, uint64_t firstByte, const ctdb::RepairPlan& plan,
               ripping::OutputFile* out, QString* error) {
  ripping::FileError fileError;
  // The encoder opens the temporary file by its path, so `out` gives up its own handle first.
  if (!out->Close(&fileError)) return Fail(error, fileError.description);
  std::unique_ptr<encoders::FlacEncoder> encoder =
      encoders::FlacEncoder::Create(out->TempPath(), encoders::kFlacDefaultLevel, error);
  if (!encoder) return false;
  uint64_t at = firstByte;
  bool written = true;
  const bool read = ReadTrackPcm(
      audio.path,
      [&](const uint8_t* pcm, size_t bytes) {
        // The decoded block is read-only, so the plan works on a copy.
        std::vector<uint8_t> block(pcm, pcm + bytes);
        plan.Apply(at, block.data(), bytes);
        at += bytes;
        // After a failed write the encoder is not called again, though the decoding runs on to the
        // end.
        written = written && encoder->Write(block.data(), bytes, error);
      },
      error);
  // The encoder must finish the file before TagLib opens it to add the tags.
  if (!read || !written || !encoder->Finish(error)) return false;
  // The encoder wrote past `out`, which is therefore told the count here, in PCM bytes and not in
  // bytes of the FLAC file.
  out->Written(at - firstByte);
  return CopyFlacTags(audio.path, out->TempPath(), error);
}

}  // namespace

bool ProbeTrackAudio(const QString& path, TrackAudio* audio, QString* error) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  // Tested by suffix before the file is opened, so that a lossy file gets this advice and not the
  // general format message.
  for (const char* lossy : {"mp3", "ogg", "opus", "wma", "m4a", "aac"})
    if (suffix == QLatin1String(lossy))
      return Fail(error, QStringLiteral("%1 is lossy and cannot be repaired: re-encode it from a "
                                        "repaired lossless rip")
                             .arg(path));
  SF_INFO info;
  const SndfileHandle file = OpenRead(path, &info, error);
  if (!file) return false;
  const int major = info.format & SF_FORMAT_TYPEMASK;
  if (info.samplerate != 44100 || info.channels != 2 ||
      (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16 ||
      (major != SF_FORMAT_WAV && major != SF_FORMAT_FLAC))
    return Fail(error, QStringLiteral("%1 is not 16-bit stereo 44.1 kHz WAV or FLAC").arg(path));
  audio->path = path;
  // A frame is one left and right pair, so this counts stereo samples. `audio` is filled only once
  // every check has passed.
  audio->samples = uint64_t(info.frames);
  audio->flac = major == SF_FORMAT_FLAC;
  return true;
}

bool ReadTrackPcm(const QString& path, const PcmSink& sink, QString* error) {
  SF_INFO info;
  const SndfileHandle file = OpenRead(path, &info, error);
  if (!file) return false;
  std::vector<int16_t> samples(size_t(kBlockFrames) * 2);
  std::vector<uint8_t> bytes;
  sf_count_t total = 0;
  for (;;) {
    const sf_count_t frames = sf_readf_short(file.get(), samples.data(), kBlockFrames);
    if (frames <= 0) break;
    ToLittleEndian(samples, size_t(frames) * 2, &bytes);
    sink(bytes.data(), bytes.size());
    total += frames;
  }
  // A decoder that stops early shows up only in the total. The sink has already had the blocks
  // before that point, so a caller must discard what it made of them when this returns false.
  if (total != info.frames) return Fail(error, QStringLiteral("%1 ends early").arg(path));
  return true;
}

bool WriteRepairedTrack(const TrackAudio& audio, uint64_t firstByte, const ctdb::RepairPlan& plan,
                        ripping::OutputFile* out, QString* error) {
  ripping::FileError fileError;
  // `out` has to be created before either writer runs: WriteWave writes through it and WriteFlac
  // needs its temporary path.
  if (!out->Create(audio.path, &fileError)) return Fail(error, fileError.description);
  return audio.flac ? WriteFlac(audio, firstByte, plan, out, error)
                    : WriteWave(audio, firstByte, plan, out, error);
}

}  // namespace qm::cli
