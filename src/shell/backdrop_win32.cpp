/*
 * Runs the 底色 list and lays the person from a photo on the chosen colour. Lay takes spare memory
 * and calls FindAndLay, which waits for the segmenter, finds faces when none are given and
 * computes a matte. On a person it shows the laid picture and keeps the picture as it came in
 * original_; otherwise it restores that picture and says why. ColourChosen lays the kept matte
 * again without segmenting, and Turned segments the turned original anew. advice_ records the
 * advice added to the verdict line so it can be taken back.
 */
#include "shell/backdrop_win32.h"

#include "base/resource_ids.h"
#include "base/resource_win32.h"
#include "base/ui_win32.h"
#include "base/wide_win32.h"
#include "photo/picture_turn.h"
#include "shell/control_ids.h"

namespace xj {

namespace {

const char* DoubtText(MatteVerdict verdict) {
  switch (verdict) {
    case MatteVerdict::kPerson: return "";
    case MatteVerdict::kNoPerson: return "未找到人物，背景未换";
    case MatteVerdict::kAllPerson: return "分不清人物与背景，背景未换";
    case MatteVerdict::kCutAtSides: return "头部被照片边缘截断，背景未换";
    case MatteVerdict::kSeveralPeople: return "照片中不止一人，背景未换";
  }
  return "";
}

}  // namespace

std::span<const uint8_t> Backdrop::Model() { return ResourceBytes(IDR_SEGMENTATION_MODEL); }

const PersonSegmenter* ThreadSegmenter() {
  return ThreadOwn<PersonSegmenter>([] { return std::make_unique<PersonSegmenter>(Backdrop::Model()); });
}

void Backdrop::Restore(const std::string& stored) {
  HWND list = GetDlgItem(window_, 底色下拉框);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  int chosen = 0, index = 0;
  for (const BackdropChoice& choice : kBackdropChoices) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(choice.name).c_str()));
    // With no matching name, chosen stays 0.
    if (choice.name == stored) chosen = index;
    ++index;
  }
  SendMessageW(list, CB_SETCURSEL, chosen, 0);
  if (chosen != 0) WarmUpSoon();
}

std::string Backdrop::ChosenName() const {
  const LRESULT index = SendMessageW(GetDlgItem(window_, 底色下拉框), CB_GETCURSEL, 0, 0);
  const auto count = static_cast<LRESULT>(std::size(kBackdropChoices));
  // With no selection, CB_GETCURSEL returns a negative value, which reads as the first choice.
  return std::string(kBackdropChoices[index >= 0 && index < count ? index : 0].name);
}

std::optional<Bgr> Backdrop::Colour() const { return BackdropColourNamed(ChosenName()); }

void Backdrop::MakeSegmenter() {
  if (segmenter_ || segmenterFailed_) return;
  try {
    segmenter_ = std::make_unique<PersonSegmenter>(Model());
  } catch (const std::exception&) {
    // The flag stops a model that fails to load from being tried again on every photo.
    segmenterFailed_ = true;
  }
}

void Backdrop::WarmUpSoon() {
  // Busy keeps a second warm-up from being posted while one runs.
  if (warming_.Busy() || segmenter_ || segmenterFailed_) return;
  // A failed warm-up costs nothing but time: the first photo finds the
  // model cold.
  warming_.Post([this] {
    MakeSegmenter();
    if (segmenter_) segmenter_->WarmUp();
  });
}

const PersonSegmenter* Backdrop::Segmenter() {
  // Waiting first means this thread builds segmenter_ only after the worker is done with it.
  warming_.Wait();
  MakeSegmenter();
  return segmenter_.get();
}

void Backdrop::Arriving(const PreviewPane& preview) {
  const Picture* shown = preview.State().CurrentPicture();
  // In Lay, original_ becomes the spare. When its capacity already fits the new picture, no memory
  // is made ahead.
  if (!Colour() || !shown || ahead_.valid() || (original_ && original_->pixels.capacity() >= shown->pixels.size()))
    return;
  ahead_ = PictureMemoryAhead(shown->pixels.size());
}

void Backdrop::Say(const char* text) {
  if (*text) framing_.AddToVerdict(text);
}

void Backdrop::Lay(PreviewPane& preview, const std::vector<Face>* faces) {
  // The previous photo's own pixels, or memory made while the faces were
  // found: the new one is laid over them.
  Picture spare = std::move(original_).value_or(Picture{});
  original_.reset();
  if (ahead_.valid()) spare = ahead_.get();
  matte_.reset();
  const std::optional<Bgr> colour = Colour();
  const Picture* shown = preview.State().CurrentPicture();
  // For a sample or with no colour, nothing is laid; original_ and matte_ are already cleared.
  if (!colour || !shown || !preview.ShowsPhoto()) return;
  FindAndLay(preview, *shown, *colour, faces, std::move(spare));
}

void Backdrop::FindAndLay(PreviewPane& preview, const Picture& source, Bgr colour, const std::vector<Face>* faces,
                          Picture spare) {
  const PersonSegmenter* segmenter = Segmenter();
  if (!segmenter) {
    Say("无法加载人像模型，背景未换");
    return;
  }
  std::vector<Face> found;
  if (!faces) {
    if (const FaceFinder* finder = ThreadFaceFinder()) found = finder->Find(source);
    faces = &found;
  }
  matte_ = segmenter->Find(source, *faces);
  if (matte_->verdict != MatteVerdict::kPerson) {
    // When a laid version was on show, the picture as it came goes back.
    if (original_) preview.SwapPicture(*original_);
    Say(DoubtText(matte_->verdict));
    return;
  }
  // The picture shown until now is the one as it came when none was kept:
  // it is kept as it comes back, without a copy.
  std::optional<Picture> replaced = preview.SwapPicture(LayAndAdvise(source, colour, std::move(spare)));
  // The first lay keeps the picture it replaced. Later lays keep the original_ they started from.
  if (!original_) original_ = std::move(replaced);
}

void Backdrop::TakeAdviceBack() {
  if (!advice_.empty()) framing_.TakeFromVerdict(advice_);
  advice_.clear();
}

Picture Backdrop::LayAndAdvise(const Picture& source, Bgr colour, Picture spare) {
  TakeAdviceBack();
  if (const auto better = BetterBackdropFor(source, *matte_, colour)) {
    advice_ = "衣服与底色相近，建议改用" + std::string(better->name);
    framing_.AddToVerdict(advice_);
  }
  return LayOnColour(source, *matte_, colour, std::move(spare));
}

void Backdrop::ColourChosen(PreviewPane& preview) {
  // Without a colour the preview goes back to its default background.
  preview.SetBackground(Colour().value_or(kPreviewBackground));
  const Picture* shown = preview.State().CurrentPicture();
  if (!shown || !preview.ShowsPhoto()) {
    original_.reset();
    matte_.reset();
    if (Colour()) WarmUpSoon();
    return;
  }
  const std::optional<Bgr> colour = Colour();
  if (!colour) {
    if (original_) preview.SwapPicture(*original_);
    TakeAdviceBack();
    return;
  }
  // The doubt about this photo was already said. A new colour does not run the model again.
  if (matte_ && matte_->verdict != MatteVerdict::kPerson) return;  // the doubt was said
  if (matte_ && original_) {
    // The kept matte and original give the new colour without segmenting.
    preview.SwapPicture(LayAndAdvise(*original_, *colour));
  } else {
    FindAndLay(preview, original_ ? *original_ : *shown, *colour, nullptr);
  }
}

void Backdrop::Turned(PreviewPane& preview, int quarters) {
  if (!original_ || !preview.ShowsPhoto()) return;
  // The matte no longer fits the turned picture. Framing's faces are passed only while framing is
  // on.
  original_ = TurnPicture(*original_, quarters);
  matte_.reset();
  if (const std::optional<Bgr> colour = Colour())
    FindAndLay(preview, *original_, *colour, framing_.Enabled() ? &framing_.LastFaces() : nullptr);
}

}  // namespace xj
