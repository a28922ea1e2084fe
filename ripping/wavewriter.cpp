/*
 * Builds a PCM WAV header and writes the file behind it. Append gathers small blocks in m_pending,
 * and Flush hands them on to m_file. FillWaveHeader leaves both sizes at zero; PatchSizes later
 * flushes and overwrites those two fields in place. Commit flushes first, so that buffered samples
 * are not left out.
 */
#include "wavewriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm::ripping {

namespace {

void Put16(QByteArray& out, uint16_t value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>(value >> 8));
}

// Lowest byte first, whatever the host's byte order: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(QByteArray& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.append(static_cast<char>((value >> shift) & 0xFF));
}

void SetError(FileError* error, int number) {
  if (error) *error = ErrnoError(number);
}

}  // namespace

int16_t FillWaveHeader(WaveHeaderRecord& header, DWORD streamChannels, DWORD sampleRate,
                       DWORD streamFlags) {
  header = WaveHeaderRecord{};
  // More than two channels are declared as two; the caller learns the count used from the return
  // value.
  const int16_t channels = static_cast<int16_t>(streamChannels > 2 ? 2 : streamChannels);
  header.formatTag = 1;
  header.channels = static_cast<uint16_t>(channels);
  header.sampleRate = sampleRate;
  header.bitsPerSample = (streamFlags & BASS_SAMPLE_8BITS) ? 8 : 16;
  // 16-bit stereo gives (32 + 4) / 8 = 4 bytes per sample frame, and at 44100 Hz a byteRate of
  // 176400.
  header.blockAlign = static_cast<uint16_t>((channels * header.bitsPerSample + 4) / 8);
  header.byteRate = header.blockAlign * sampleRate;
  header.riffSize = 0;
  header.dataSize = 0;
  return channels;
}

QByteArray WaveHeaderRiffPart(const WaveHeaderRecord& header) {
  QByteArray out(header.riff, 4);
  Put32(out, header.riffSize);
  out.append(header.wave, 4);
  return out;
}

QByteArray WaveHeaderFormatPart(const WaveHeaderRecord& header) {
  QByteArray out(header.fmt, 4);
  Put32(out, header.fmtSize);
  Put16(out, header.formatTag);
  Put16(out, header.channels);
  Put32(out, header.sampleRate);
  Put32(out, header.byteRate);
  Put16(out, header.blockAlign);
  Put16(out, header.bitsPerSample);
  return out;
}

QByteArray WaveHeaderDataPart(const WaveHeaderRecord& header) {
  QByteArray out(header.data, 4);
  Put32(out, header.dataSize);
  return out;
}

bool WaveFile::Open(const QString& path, FileError* error) {
  return m_file.Create(path, error);
}

bool WaveFile::WriteHeader(const WaveHeaderRecord& header, FileError* error) {
  if (::lseek(m_file.Fd(), 0, SEEK_SET) < 0) {
    SetError(error, errno);
    return false;
  }
  // The pieces take 12 + 24 + 8 = 44 bytes, the layout PatchSizes relies on.
  for (const QByteArray& piece :
       {WaveHeaderRiffPart(header), WaveHeaderFormatPart(header), WaveHeaderDataPart(header)}) {
    if (!WriteAll(piece.constData(), static_cast<size_t>(piece.size()), error)) return false;
  }
  return true;
}

// The reads come in blocks of a few kilobytes; a write per block would cost a system call each.
bool WaveFile::Append(const void* data, size_t bytes, FileError* error) {
  if (m_pending.size() + bytes > kPendingBytes && !Flush(error)) return false;
  // A block this large skips the buffer. Order holds, because any pending bytes were flushed just
  // above.
  if (bytes >= kPendingBytes) return WriteAll(data, bytes, error);
  const char* p = static_cast<const char*>(data);
  m_pending.insert(m_pending.end(), p, p + bytes);
  return true;
}

bool WaveFile::Flush(FileError* error) {
  const bool ok = WriteAll(m_pending.data(), m_pending.size(), error);
  // Cleared even after a failed write, so a later Flush does not send these bytes again.
  m_pending.clear();
  return ok;
}

bool WaveFile::WriteAll(const void* data, size_t bytes, FileError* error) {
  return m_file.Write(data, bytes, error);
}

bool WaveFile::WriteAt(const void* data, size_t bytes, int64_t offset, FileError* error) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = ::pwrite(m_file.Fd(), p, bytes, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A pwrite that returns 0 sets no errno, so it is reported as a full disk.
      SetError(error, n < 0 ? errno : ENOSPC);
      return false;
    }
    p += n;
    bytes -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool WaveFile::PatchSizes(uint32_t dataBytes, FileError* error) {
  if (!Flush(error)) return false;
  QByteArray riff;
  // The RIFF size counts what follows its own field, 44 - 8 = 36 header bytes plus the samples:
  // 1000 data bytes give 1036.
  Put32(riff, dataBytes + 36);
  QByteArray data;
  Put32(data, dataBytes);
  // Offset 4 lies just after the RIFF tag, and 40 just after the data tag.
  return WriteAt(riff.constData(), 4, 4, error) && WriteAt(data.constData(), 4, 40, error);
}

bool WaveFile::Commit(FileError* error) {
  return Flush(error) && m_file.Commit(error);
}

}  // namespace qm::ripping
