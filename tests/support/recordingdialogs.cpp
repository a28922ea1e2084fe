/*
 * Dialog calls are answered here without any window. Their arguments go to public lists the test
 * reads afterwards, and their answers come from the front of deques it filled beforehand, or from
 * a fixed default once a deque is empty; OpenUrl answers from a plain flag instead. The three
 * message box methods share one deque, so a test queues answers in the order the boxes will
 * appear.
 */
#include "recordingdialogs.h"

#include "choicepictures.h"

namespace qm {

DlgAnswer RecordingDialogService::MessageBox(QWidget* owner, const QString& text,
                                             const QString& caption, DlgIcon icon,
                                             DlgButtons buttons) {
  return MessageBoxWithDetails(owner, text, caption, icon, buttons, {});
}

DlgAnswer RecordingDialogService::MessageBoxWithAction(QWidget*, const QString& text,
                                                       const QString& caption, DlgIcon icon,
                                                       const QString& details,
                                                       const QString& action) {
  boxes.push_back(
      {text, caption.isEmpty() ? kAppTitle : caption, icon, DlgButtons::Ok, details, action});
  // The box is recorded before the hook runs and the queue is read after it, so a hook can look at
  // the box and still queue the answer this very call takes.
  if (onBox) onBox(boxes.back());
  if (answers.empty()) return DlgAnswer::Ok;
  const DlgAnswer answer = answers.front();
  answers.pop_front();
  // A queued No comes back as Ok, since this box offers nothing but OK and the action.
  return answer == DlgAnswer::Yes ? DlgAnswer::Yes : DlgAnswer::Ok;
}

DlgAnswer RecordingDialogService::MessageBoxWithDetails(QWidget*, const QString& text,
                                                        const QString& caption, DlgIcon icon,
                                                        DlgButtons buttons,
                                                        const QString& details) {
  boxes.push_back({text, caption.isEmpty() ? kAppTitle : caption, icon, buttons, details, {}});
  if (onBox) onBox(boxes.back());
  // A plain OK box takes nothing from the queue, so the queued answers stay for the next question.
  if (buttons == DlgButtons::Ok) return DlgAnswer::Ok;
  if (answers.empty()) return DlgAnswer::Yes;
  const DlgAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

QString RecordingDialogService::ChooseFolder(QWidget*, const QString& prompt,
                                             const QString& startFolder) {
  folderPrompts.push_back(prompt);
  folderStarts.push_back(startFolder);
  if (folders.empty()) return {};
  QString folder = folders.front();
  folders.pop_front();
  return folder;
}

bool RecordingDialogService::OpenUrl(const QUrl& url) {
  openedUrls.push_back(url);
  return openUrlResult;
}

int RecordingDialogService::ChooseItem(QWidget*, const QString& prompt, const QStringList& items) {
  choices.push_back({prompt, items, {}});
  // With no entries there is no first item to pick, hence -1.
  if (choiceAnswers.empty()) return items.isEmpty() ? -1 : 0;
  const int answer = choiceAnswers.front();
  choiceAnswers.pop_front();
  return answer;
}

}  // namespace qm

namespace qm {

int RecordingDialogService::ChooseItemWithPictures(QWidget* owner, const QString& prompt,
                                                   const QStringList& items,
                                                   const ChoicePictures& pictures) {
  if (onChoice) onChoice(pictures);
  const int answer = ChooseItem(owner, prompt, items);
  // Read after the hook has run, so pictures that arrived while it waited are kept. back() is the
  // entry ChooseItem has just pushed.
  for (int item = 0; item < items.size(); ++item)
    choices.back().pictures.push_back(pictures.Picture(item));
  return answer;
}

}  // namespace qm
