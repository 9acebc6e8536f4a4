/*
 * Runs a rating dialog in two steps: a request hands out a numbered token, and launching with that
 * token builds the dialog in the current scene. The buttons call ReviewDialog's methods by name;
 * those colour the stars, append the rating to a text file and close the dialog. Answers are
 * posted to the runtime's results queue with the asker and not called directly.
 */
#include "engine/core/desktop_review.h"

#include <fstream>
#include <utility>

#include "engine/core/utf8.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace dv {

namespace {

constexpr Color kCard{0.07f, 0.08f, 0.12f, 0.96f};
constexpr Color kStarOff{0.3f, 0.3f, 0.34f, 1};
constexpr Color kStarOn{1, 0.78f, 0.15f, 1};

Object& widget_object(Scene& s, const std::string& name, Object* parent, Vec2 at) {
  Object& o = s.create(name, parent);
  o.set_local_position({at.x, at.y, 0});
  return o;
}

Text& label(Scene& s, const std::string& name, Object* parent, Vec2 at, std::string text,
            float font, Vec2 size) {
  Text& t = widget_object(s, name, parent, at).add<Text>();
  t.text = std::move(text);
  t.font_size = font;
  t.size = size;
  return t;
}

// The method name must be one that ReviewDialog::bind() lists, since the click is stored as text.
// The caption is a child Text of the same size as the button.
Button& button(Scene& s, const std::string& name, Object& parent, Vec2 at, Vec2 size, Color color,
               std::string caption, float font, Object& dialog, const char* method, Arg arg = {}) {
  Button& b = widget_object(s, name, &parent, at).add<Button>();
  b.size = size;
  b.color = color;
  label(s, name + "_text", &b.object(), {0, 0}, std::move(caption), font, size);
  b.on_click.push_back({Ref<Object>(dialog), std::string(ReviewDialog::kTypeName), method, arg});
  return b;
}

// The comment on one line of the file: valid UTF-8, line breaks and tabs as spaces.
std::string one_line(std::string_view text) {
  std::string s = valid_utf8(text);
  for (char& ch : s)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  return s;
}

}  // namespace

DesktopReview::DesktopReview(Runtime& runtime, std::filesystem::path data_dir)
    : runtime_(runtime), data_dir_(std::move(data_dir)) {}

void DesktopReview::request_review_flow(Receiver asker,
                                        std::function<void(ReviewErrorCode, ReviewInfo)> done) {
  // Numbers start at 1, so 0 is never handed out.
  const ReviewInfo info{++last_flow_};
  open_flows_.insert(info.flow);
  if (done)
    runtime_.results().post(std::move(asker),
                            [done = std::move(done), info] { done(ReviewErrorCode::none, info); });
}

void DesktopReview::launch_review_flow(Receiver asker, ReviewInfo info,
                                       std::function<void(ReviewErrorCode)> done) {
  // The dialog answers from a button, long after this call: through the queue, not this service.
  auto answer = [queue = &runtime_.results(), asker, done = std::move(done)](ReviewErrorCode code) {
    if (done) queue->post(asker, [done, code] { done(code); });
  };
  // Each token shows its dialog once.
  if (!info || !open_flows_.erase(info.flow)) {
    answer(ReviewErrorCode::invalid_request);
    return;
  }
  Scene& s = runtime_.scene();
  Object& root = s.create("review_dialog");
  root.add<Canvas>().sort_order = 200;
  auto& dialog = root.add<ReviewDialog>();
  dialog.file = file();
  // Sending and declining give the same answer, so the asker can't tell them apart.
  dialog.finished = [answer] { answer(ReviewErrorCode::none); };
  Object& card = widget_object(s, "review_card", &root, {0, 0});
  Image& back = card.add<Image>();
  back.size = {560, 340};
  back.color = kCard;
  label(s, "review_title", &card, {0, 130}, "Drivolta", 30, {520, 44});
  // The offsets from the centre are -160, -80, 0, 80 and 160, and n is passed to Star().
  for (int n = 1; n <= 5; ++n)
    button(s, "review_star_" + std::to_string(n), card, {(n - 3) * 80.0f, 60}, {64, 64}, kStarOff,
           "\u2605", 40, root, "Star", n);
  TextField& field = widget_object(s, "review_comment", &card, {0, -25}).add<TextField>();
  field.size = {500, 70};
  field.character_limit = kCommentLimit;
  field.color = {1, 1, 1, 1};
  dialog.comment = &field.object();
  button(s, "review_send", card, {110, -120}, {220, 54}, {0.16f, 0.6f, 0.3f, 0.95f}, "OK", 24, root,
         "Send");
  button(s, "review_not_now", card, {-110, -120}, {220, 54}, {0.35f, 0.35f, 0.4f, 0.95f}, "Not now",
         24, root, "NotNow");
}

void ReviewDialog::bind(BindingTable& b) {
  // The names bound here are the ones the buttons carry as text; rename both together.
  DV_METHOD(b, ReviewDialog, Star);
  DV_METHOD(b, ReviewDialog, Send);
  DV_METHOD(b, ReviewDialog, NotNow);
}

void ReviewDialog::fields(FieldTable& t) {
  // file and finished are not in the table; launch_review_flow() sets them directly.
  DV_FIELD(t, ReviewDialog, stars);
  DV_FIELD(t, ReviewDialog, comment);
}

// Colours every star up to n and dims the rest, so a lower choice later takes stars back. The path
// must match the names given in launch_review_flow().
void ReviewDialog::Star(int n) {
  if (n < 1 || n > 5) return;
  stars = n;
  for (int i = 1; i <= 5; ++i)
    if (Object* star =
            object().scene().find("review_dialog/review_card/review_star_" + std::to_string(i)))
      if (auto* b = star->get<Button>()) b->color = i <= n ? kStarOn : kStarOff;
}

void ReviewDialog::Send() {
  // Nothing to keep without a rating; the dialog stays until a star or "not now".
  if (stars == 0) return;
  // The comment may be missing, and the rating is then kept with an empty one.
  const auto* field = comment.get() ? comment->get<TextField>() : nullptr;
  // Appends, so earlier ratings stay: a line reads "stars 4 comment nice game".
  std::ofstream out(file, std::ios::app);
  out << "stars " << stars << " comment " << one_line(field ? field->text : "") << '\n';
  if (!out) runtime().log().error("review: could not keep the rating in " + file.string());
  close();
}

void ReviewDialog::NotNow() { close(); }

void ReviewDialog::close() {
  // Emptied before it is called, so a second close can't answer twice.
  if (finished) std::exchange(finished, nullptr)();
  object().destroy();
}

}  // namespace dv
