/*
 * Puts a track's library fields and its front cover into the forms that ID3v2, FLAC and WMA files
 * use, by way of TagLib. The library list names its fields in the Vorbis manner, and one table
 * translates them for ID3 and ASF; a name outside the table is skipped. The ID3 and FLAC functions
 * only change or build objects in memory and leave saving to their caller, while
 * SaveWmaLibraryFields opens, saves and then patches the file itself.
 */
#include "formatfields.h"

#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asftag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <string_view>

namespace qm::tagging {

namespace {

struct FieldNames {
  const char* vorbis;
  const char* id3;  // a TXXX description, or a frame id of four capitals
  const char* asf;
};

// The recording id goes in ID3's UFID frame of MusicBrainz's owner, as the tagger puts it.
constexpr const char* kUfid = "UFID";
constexpr const char* kMusicBrainzOwner = "http://musicbrainz.org";

// The size is written by hand: a row too many does not compile, but a size too large would leave
// rows of null pointers, which SaveWmaTag would pass to removeItem.
constexpr std::array<FieldNames, 17> kFields{{
    {"MUSICBRAINZ_ALBUMID", "MusicBrainz Album Id", "MusicBrainz/Album Id"},
    {"MUSICBRAINZ_RELEASEGROUPID", "MusicBrainz Release Group Id", "MusicBrainz/Release Group Id"},
    {"MUSICBRAINZ_ALBUMARTISTID", "MusicBrainz Album Artist Id", "MusicBrainz/Album Artist Id"},
    {"MUSICBRAINZ_TRACKID", kUfid, "MusicBrainz/Track Id"},
    {"MUSICBRAINZ_RELEASETRACKID", "MusicBrainz Release Track Id", "MusicBrainz/Release Track Id"},
    {"MUSICBRAINZ_DISCID", "MusicBrainz Disc Id", "MusicBrainz/Disc Id"},
    {"ISRC", "TSRC", "WM/ISRC"},
    {"LABEL", "TPUB", "WM/Publisher"},
    {"CATALOGNUMBER", "CATALOGNUMBER", "WM/CatalogNo"},
    {"BARCODE", "BARCODE", "WM/Barcode"},
    {"ACCURATERIPRESULT", "ACCURATERIPRESULT", "ACCURATERIPRESULT"},
    {"REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_GAIN"},
    {"REPLAYGAIN_TRACK_PEAK", "REPLAYGAIN_TRACK_PEAK", "REPLAYGAIN_TRACK_PEAK"},
    {"REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_GAIN"},
    {"REPLAYGAIN_ALBUM_PEAK", "REPLAYGAIN_ALBUM_PEAK", "REPLAYGAIN_ALBUM_PEAK"},
    {"R128_TRACK_GAIN", "R128_TRACK_GAIN", "R128_TRACK_GAIN"},
    {"R128_ALBUM_GAIN", "R128_ALBUM_GAIN", "R128_ALBUM_GAIN"},
}};

const FieldNames* Names(const QString& vorbis) {
  for (const FieldNames& f : kFields)
    if (vorbis == QLatin1String(f.vorbis)) return &f;
  return nullptr;
}

TagLib::String Utf8(const QString& text) {
  // The encoding has to be named because TagLib takes a std::string as Latin-1 by default, and the
  // two UTF-8 bytes of "é" would become two characters.
  return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

TagLib::ByteVector Bytes(const QByteArray& bytes) {
  // The length is passed along because picture data can contain zero bytes, where a plain C string
  // would end.
  return TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()));
}

bool IsFrameId(const char* id3) {
  // The length is tested first, so that id3 + 4 stays inside the string. "TSRC" passes, while
  // "BARCODE" fails and becomes a TXXX description. "UFID" passes too, which is why the caller
  // tests for it beforehand.
  return std::string_view(id3).size() == 4 && std::all_of(id3, id3 + 4, [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// Values of one field, in order, so that repeated fields become one frame of several strings.
TagLib::StringList ValuesOf(const TagList& library, const QString& field) {
  TagLib::StringList values;
  for (const auto& [name, value] : library)
    if (name == field) values.append(Utf8(value));
  return values;
}

}  // namespace

// Nothing already in the tag is removed, so a second call on the same tag adds the frames again.
// The tag takes ownership of each frame given to addFrame.
void AddId3LibraryFrames(TagLib::ID3v2::Tag* tag, const TagList& library) {
  QStringList done;
  for (const auto& [field, value] : library) {
    const FieldNames* names = Names(field);
    // The first occurrence of a field gathers all its values and later ones are passed over: two
    // ISRC entries give one TSRC frame with two strings.
    if (!names || done.contains(field)) continue;
    done << field;
    const TagLib::StringList values = ValuesOf(library, field);
    if (std::string_view(names->id3) == kUfid) {
      // This frame holds a single identifier, so a repeated field keeps just its first value here.
      tag->addFrame(
          new TagLib::ID3v2::UniqueFileIdentifierFrame(kMusicBrainzOwner, Bytes(value.toUtf8())));
    } else if (IsFrameId(names->id3)) {
      auto* frame = new TagLib::ID3v2::TextIdentificationFrame(names->id3, TagLib::String::UTF8);
      frame->setText(values);
      tag->addFrame(frame);
    } else {
      auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
      frame->setDescription(names->id3);
      frame->setText(values);
      tag->addFrame(frame);
    }
  }
}

void SetId3Cover(TagLib::ID3v2::Tag* tag, const CoverImage* cover) {
  // Pictures of every type go, not just the front cover, so a null cover leaves the tag without
  // pictures.
  tag->removeFrames("APIC");
  if (!cover) return;
  auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
  frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  frame->setMimeType(Utf8(cover->mimeType));
  frame->setTextEncoding(TagLib::String::UTF8);
  frame->setPicture(Bytes(cover->bytes));
  tag->addFrame(frame);
}

// The caller owns the returned picture until it hands it to a TagLib object that takes it over.
TagLib::FLAC::Picture* NewFlacPicture(const CoverImage& cover) {
  auto* picture = new TagLib::FLAC::Picture;
  picture->setType(TagLib::FLAC::Picture::FrontCover);
  picture->setMimeType(Utf8(cover.mimeType));
  picture->setWidth(cover.width);
  picture->setHeight(cover.height);
  picture->setColorDepth(24);
  picture->setData(Bytes(cover.bytes));
  return picture;
}

namespace {

// TagLib leaves the file size of the ASF File Properties object as it was before the header grew,
// and players that trust it (FFmpeg among them) then misjudge the duration: the size is set to
// the file's own. False when the file has no such object where the format puts it.
bool CorrectAsfFileSize(const QByteArray& name) {
  static const QByteArray kHeader = QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c");
  static const QByteArray kFileProperties = QByteArray::fromHex("a1dcab8c47a9cf118ee400c00c205365");
  QFile file(QString::fromLocal8Bit(name));
  if (!file.open(QIODevice::ReadWrite)) return false;
  // The top-level header occupies 30 bytes with its size at offset 16, and the objects inside it
  // follow directly, so the walk below starts at 30.
  const QByteArray head = file.read(30);
  if (head.size() < 30 || !head.startsWith(kHeader)) return false;
  const auto le64 = [](const QByteArray& bytes, qsizetype at) {
    quint64 value = 0;
    // The lowest byte comes first in the file, so the loop starts from the highest: bytes 2C 01
    // and six zeros give 300. The cast to quint8 keeps bytes above 7F from turning negative.
    for (int i = 7; i >= 0; --i) value = value << 8 | quint8(bytes[at + i]);
    return value;
  };
  // Capped at the file's length, so that a header claiming more does not lead the walk past the
  // end.
  const quint64 headerEnd = std::min<quint64>(le64(head, 16), quint64(file.size()));
  for (quint64 at = 30; at + 24 <= headerEnd;) {
    if (!file.seek(qint64(at))) return false;
    const QByteArray object = file.read(24);
    if (object.size() < 24) return false;
    const quint64 size = le64(object, 16);
    if (object.startsWith(kFileProperties)) {
      // The size field lies behind the object's own 24 bytes and a 16-byte id, at offset 40, so
      // the object needs at least 48 bytes to contain it. The seek also undoes the advance made by
      // the read above.
      if (size < 24 + 16 + 8 || !file.seek(qint64(at + 24 + 16))) return false;
      QByteArray bytes(8, 0);
      for (int i = 0; i < 8; ++i) bytes[i] = char(quint64(file.size()) >> (8 * i));
      // QFile buffers the write, so a failure to reach the disk may show only in the flush.
      return file.write(bytes) == 8 && file.flush();
    }
    // An object cannot be smaller than its own header; a size of 0 would keep the loop at the same
    // place forever.
    if (size < 24) return false;
    at += size;
  }
  return false;
}

}  // namespace

namespace {

bool SaveWmaTag(const QByteArray& name, const TagList& library, const CoverImage* cover) {
  // The false skips reading the audio properties, which changing the tags does not need.
  TagLib::ASF::File file(name.constData(), false);
  if (!file.isValid() || !file.tag()) return false;
  TagLib::ASF::Tag* tag = file.tag();
  // Every field of the table is cleared, even one the library list lacks, so no value of an
  // earlier save survives. It also has to come first because addAttribute appends, which is what
  // lets a repeated field keep all its values.
  for (const FieldNames& f : kFields) tag->removeItem(f.asf);
  for (const auto& [field, value] : library)
    if (const FieldNames* names = Names(field))
      tag->addAttribute(names->asf, TagLib::ASF::Attribute(Utf8(value)));
  tag->removeItem("WM/Picture");
  if (cover) {
    TagLib::ASF::Picture picture;
    picture.setType(TagLib::ASF::Picture::FrontCover);
    picture.setMimeType(Utf8(cover->mimeType));
    picture.setPicture(Bytes(cover->bytes));
    tag->addAttribute("WM/Picture", TagLib::ASF::Attribute(picture));
  }
  return file.save();
}

}  // namespace

// The size is corrected once TagLib has closed the file: it writes through a buffer of its own.
bool SaveWmaLibraryFields(const QByteArray& name, const TagList& library, const CoverImage* cover) {
  // False can also mean that the tags were saved and only the size could not be corrected.
  return SaveWmaTag(name, library, cover) && CorrectAsfFileSize(name);
}

}  // namespace qm::tagging
