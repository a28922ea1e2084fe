#include "tagwriter.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <QFileInfo>

#include "cdtextmetadata.h"

namespace qm::tagging {

namespace {

enum class Kind { None, Mp3, Ogg, Opus, Flac };

Kind KindOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("mp3")) return Kind::Mp3;
  if (suffix == QLatin1String("ogg")) return Kind::Ogg;
  if (suffix == QLatin1String("opus")) return Kind::Opus;
  if (suffix == QLatin1String("flac")) return Kind::Flac;
  return Kind::None;
}

bool Describes(const metadata::Text& text) {
  return text.Known() && text.value != QLatin1String("Unknown Artist") &&
         text.value != QLatin1String("Unknown Album");
}

TagLib::String ToTagLib(const QString& text) {
  return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

// ID3v2 has no total field of its own: the number frame holds "n/total".
TagLib::PropertyMap PropertiesFor(const TagList& tags, Kind kind) {
  TagLib::PropertyMap map;
  QString total;
  for (const auto& [field, value] : tags)
    if (field == QLatin1String("TRACKTOTAL")) total = value;
  for (const auto& [field, value] : tags) {
    if (kind == Kind::Mp3 && field == QLatin1String("TRACKTOTAL")) continue;
    QString text = value;
    if (kind == Kind::Mp3 && field == QLatin1String("TRACKNUMBER") && !total.isEmpty())
      text += '/' + total;
    map.insert(ToTagLib(field), TagLib::StringList(ToTagLib(text)));
  }
  return map;
}

// Every field of the file's tag is replaced, so a tag an encoder wrote itself goes too.
void ReplaceXiph(TagLib::Ogg::XiphComment* comment, const TagLib::PropertyMap& map) {
  comment->removeAllFields();
  comment->setProperties(map);
}

bool SaveMp3(const QByteArray& name, const TagLib::PropertyMap& map) {
  // Set once: tags are written on several threads at a time.
  static const bool utf8 = [] {
    TagLib::ID3v2::FrameFactory::instance()->setDefaultTextEncoding(TagLib::String::UTF8);
    return true;
  }();
  (void)utf8;
  TagLib::MPEG::File file(name.constData(), false);
  if (!file.isValid()) return false;
  file.ID3v2Tag(true)->setProperties(map);
  return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                   TagLib::File::DoNotDuplicate);
}

template <typename File>
bool SaveXiph(const QByteArray& name, const TagLib::PropertyMap& map) {
  File file(name.constData(), false);
  if (!file.isValid()) return false;
  ReplaceXiph(file.tag(), map);
  return file.save();
}

bool SaveFlac(const QByteArray& name, const TagLib::PropertyMap& map) {
  TagLib::FLAC::File file(name.constData(), false);
  if (!file.isValid()) return false;
  ReplaceXiph(file.xiphComment(true), map);
  return file.save();
}

}  // namespace

TagList TrackTags(const metadata::DiscMetadata& disc, int number) {
  TagList tags;
  auto add = [&tags](const char* field, const metadata::Text& text) {
    if (Describes(text)) tags.append({QString::fromLatin1(field), text.value});
  };
  if (const metadata::TrackMetadata* track = disc.Track(number)) add("TITLE", track->title);
  add("ARTIST", disc.TrackArtist(number));
  add("ALBUM", disc.album);
  add("ALBUMARTIST", disc.albumArtist);
  tags.append({QStringLiteral("TRACKNUMBER"), QString::number(number)});
  const int total = metadata::AudioTrackCount(disc);
  if (total > 0) tags.append({QStringLiteral("TRACKTOTAL"), QString::number(total)});
  add("DATE", disc.year);
  add("GENRE", disc.genre);
  return tags;
}

bool WriteTags(const QString& path, const QString& namedLike, const metadata::DiscMetadata& disc,
               int number, QString* error) {
  const Kind kind = KindOf(namedLike);
  if (kind == Kind::None) return true;
  const TagLib::PropertyMap map = PropertiesFor(TrackTags(disc, number), kind);
  const QByteArray name = QFile::encodeName(path);
  bool saved = false;
  switch (kind) {
    case Kind::Mp3: saved = SaveMp3(name, map); break;
    case Kind::Ogg: saved = SaveXiph<TagLib::Ogg::Vorbis::File>(name, map); break;
    case Kind::Opus: saved = SaveXiph<TagLib::Ogg::Opus::File>(name, map); break;
    case Kind::Flac: saved = SaveFlac(name, map); break;
    case Kind::None: break;
  }
  if (!saved) *error = QStringLiteral("the tags of %1 could not be written").arg(namedLike);
  return saved;
}

}  // namespace qm::tagging
