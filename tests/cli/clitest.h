// The real quillmere-rip executable run on generated disc images: a private
// environment (settings, state, cache and home in a temporary folder, lookups aimed at a closed
// local port), runs and their output.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <functional>

#include "discfixture.h"
#include "mediaprobe.h"
#include "riptool.h"

namespace qm::test {

// The drive that QUILLMERE_SIMULATED_DRIVE (an image and its faults) puts beside the real ones.
inline const QString kSimulated = QStringLiteral("/dev/quillmere-simulated");

// The defaults double as the failure value: a run that outlasts the wait, or that a signal ends,
// has status -1, which no normal exit gives.
struct RunResult {
  int status = -1;
  QString out, err;
};

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_dir.File("config")));
    m_env.insert("XDG_STATE_HOME", QString::fromStdString(m_dir.File("state")));
    m_env.insert("HOME", QString::fromStdString(m_dir.File("home")));
    m_env.insert("QUILLMERE_AUDIO_OUTPUT", "null");
    m_env.remove("QUILLMERE_DISC_IMAGES");
    // Lookups go nowhere: nothing listens on the discard port.
    m_env.insert("QUILLMERE_MUSICBRAINZ_URL", "http://127.0.0.1:9");
    m_env.insert("QUILLMERE_GNUDB_URL", "http://127.0.0.1:9");
    m_env.insert("XDG_CACHE_HOME", QString::fromStdString(m_dir.File("cache")));
  }
  QString Image(const std::string& name, const FixtureDisc& disc) {
    m_disc = disc;
    return QString::fromStdString(qm::test::WriteFixture(m_dir.path(), name, disc).cuePath);
  }
  void Start(QProcess& p, const QStringList& args) {
    p.setProcessEnvironment(m_env);
    p.start(RipToolPath(), args);
    ASSERT_TRUE(p.waitForStarted()) << RipToolPath().toStdString();
  }
  RunResult Exec(const QStringList& args, const std::function<void()>& inChild = {}) {
    QProcess p;
    if (inChild) p.setChildProcessModifier(inChild);
    Start(p, args);
    RunResult r;
    if (!p.waitForFinished(240000)) return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }
  QString Out(const QString& name) const { return m_out + '/' + name; }
  std::vector<uint8_t> WaveData(const QString& file) const {
    auto bytes = qm::test::ReadFileBytes(file.toStdString());
    return bytes.size() < 44 ? std::vector<uint8_t>{}
                             : std::vector<uint8_t>(bytes.begin() + 44, bytes.end());
  }
  qm::test::TempDir m_dir;
  QProcessEnvironment m_env;
  FixtureDisc m_disc;
  QString m_out = QString::fromStdString(m_dir.File("Ripped Audio Ü"));
};

}  // namespace qm::test
