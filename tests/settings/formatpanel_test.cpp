#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <optional>

#include "settingsfixture.h"

namespace qm::settings::test {
namespace {

struct ChoiceCase {
  const char* name;
  OutputFormat format;
  bool cbr;
  int position;                    // of the active list; unused for a format without one
  std::optional<int32_t> bitrate;  // what the ripping job is given
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
  *out << c.name;
}

class FormatPanelChoice : public SettingsFixture, public ::testing::WithParamInterface<ChoiceCase> {
 protected:
  // Chooses on the panel's controls: the format's option, its CBR or VBR option, then the list's
  // entry.
  void Choose(const ChoiceCase& c) {
    const int i = FormatIndex(c.format);
    m_c.optExtractMode[i]->setChecked(true);
    const FormatRateControls& r = m_c.formatRates[i];
    if (r.cbr) (c.cbr ? r.cbr : r.vbr)->click();
    if (QComboBox* list = c.cbr ? r.cbrList : r.vbrList) list->setCurrentIndex(c.position);
  }
  // Moves every choice elsewhere through the panel's own functions.
  void ChooseOtherwise(const ChoiceCase& c) {
    m_format.SelectFormat(c.format == OutputFormat::Wav ? OutputFormat::Mp3 : OutputFormat::Wav);
    for (const OutputFormatInfo& spec : OutputFormats()) {
      m_format.SetCbr(spec.format, !m_format.Cbr(spec.format));
      const FormatRateControls& r = m_c.formatRates[FormatIndex(spec.format)];
      for (bool cbr : {true, false})
        if (cbr ? r.cbrList : r.vbrList) m_format.SetListPosition(spec.format, cbr, 1);
    }
  }
  void ExpectChoice(const ChoiceCase& c) {
    EXPECT_EQ(m_format.SelectedFormat(), c.format);
    EXPECT_EQ(m_format.Cbr(c.format), c.cbr);
    EXPECT_EQ(m_format.Bitrate(c.format), c.bitrate);
    EXPECT_EQ(TopFormatPanel(), FormatIndex(c.format));
  }
};

TEST_P(FormatPanelChoice, IsReadAsChosenAndSurvivesApplyAndReload) {
  const ChoiceCase& c = GetParam();
  Choose(c);
  {
    SCOPED_TRACE("as chosen");
    ExpectChoice(c);
  }
  QString error;
  ASSERT_TRUE(m_settings.SaveSettings(&error)) << error.toStdString();
  ChooseOtherwise(c);
  ASSERT_NE(m_format.SelectedFormat(), c.format);
  ASSERT_TRUE(m_settings.LoadSettings(&error)) << error.toStdString();
  SCOPED_TRACE("reloaded");
  ExpectChoice(c);
}

// The WMA list is the encoder's (the fixture's 32 to 160 kbps, bits per second behind each); the
// others are the format table's.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatPanelChoice,
    ::testing::Values(ChoiceCase{"ipod", OutputFormat::IPodDefault, true, 0, std::nullopt},
                      ChoiceCase{"wav", OutputFormat::Wav, true, 0, std::nullopt},
                      ChoiceCase{"wma_64", OutputFormat::Wma, true, 2, 64000},
                      ChoiceCase{"wma_nothing_selected", OutputFormat::Wma, true, -1, std::nullopt},
                      ChoiceCase{"mp3_cbr_320", OutputFormat::Mp3, true, 0, 320},
                      ChoiceCase{"mp3_vbr_32", OutputFormat::Mp3, false, 8, 32},
                      ChoiceCase{"mp3_cbr_nothing_selected", OutputFormat::Mp3, true, -1, 0},
                      ChoiceCase{"ogg_cbr_64", OutputFormat::Ogg, true, 8, 64},
                      ChoiceCase{"ogg_vbr_192", OutputFormat::Ogg, false, 4, 192},
                      ChoiceCase{"flac_level_8", OutputFormat::Flac, true, 8, 8},
                      ChoiceCase{"opus_224", OutputFormat::Opus, true, 5, 224}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

class FormatPanelTest : public SettingsFixture {};

TEST_F(FormatPanelTest, NoOptionSelectedIsNoFormat) {
  QButtonGroup* options = m_c.optExtractMode[0]->group();
  ASSERT_TRUE(options);
  options->setExclusive(false);
  m_c.optExtractMode[0]->setChecked(false);
  EXPECT_EQ(m_format.SelectedFormat(), std::nullopt);
}

// Clicks as a user makes them: the format options are one choice and each format's CBR/VBR pair
// another, so choosing a bitrate kind never takes the format away, nor the other way round.
TEST_F(FormatPanelTest, FormatAndBitrateKindAreSeparateChoices) {
  m_c.frFileFormat->window()->show();
  const FormatRateControls& mp3 = m_c.formatRates[FormatIndex(OutputFormat::Mp3)];
  const FormatRateControls& ogg = m_c.formatRates[FormatIndex(OutputFormat::Ogg)];
  QRadioButton* mp3Option = m_c.optExtractMode[FormatIndex(OutputFormat::Mp3)];
  QRadioButton* oggOption = m_c.optExtractMode[FormatIndex(OutputFormat::Ogg)];

  QTest::mouseClick(mp3Option, Qt::LeftButton);
  ASSERT_EQ(m_format.SelectedFormat(), OutputFormat::Mp3);
  QTest::mouseClick(mp3.vbr, Qt::LeftButton);
  EXPECT_EQ(m_format.SelectedFormat(), OutputFormat::Mp3);
  EXPECT_FALSE(m_format.Cbr(OutputFormat::Mp3));
  EXPECT_TRUE(ogg.cbr->isChecked()) << "another format's choice is untouched";

  QTest::mouseClick(mp3Option, Qt::LeftButton);  // again: stays chosen
  EXPECT_EQ(m_format.SelectedFormat(), OutputFormat::Mp3);
  EXPECT_TRUE(mp3.vbr->isChecked());

  QTest::mouseClick(oggOption, Qt::LeftButton);
  EXPECT_EQ(m_format.SelectedFormat(), OutputFormat::Ogg);
  EXPECT_FALSE(mp3Option->isChecked());
  EXPECT_FALSE(m_format.Cbr(OutputFormat::Mp3)) << "MP3 keeps its VBR choice";
}

}  // namespace
}  // namespace qm::settings::test
