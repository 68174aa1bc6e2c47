// Whether the registry will take a saved photo: the head's size, place and
// tilt, the background beside and above it, the face's sharpness and
// light, the pixel size, and (at save time) whether the photo was blown
// up from too small a source. Every rule is a row of one table, its band
// in shares of the photo's size, so every category and custom size is
// judged alike.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "photo/face_finder.h"
#include "photo/picture.h"

namespace xj {

// In the order the teacher reads them.
enum class PhotoFault {
  kNoFace,            // 未检出人脸
  kSeveralFaces,      // 多张人脸
  kHeadTooLarge,      // 头部偏大
  kHeadTooSmall,      // 头部偏小
  kHeadTooHigh,       // 头部偏上
  kHeadTooLow,        // 头部偏下
  kHeadOffCentre,     // 头部不居中
  kHeadTilted,        // 头部倾斜
  kBusyBackground,    // 背景不纯
  kBackgroundSpecks,  // 背景有杂色
  kDarkBackground,    // 背景偏暗
  kBlurred,           // 模糊
  kDark,              // 偏暗
  kOverexposed,       // 过曝
  kColourCast,        // 偏色
  kBlackAndWhite,     // 黑白照片
  kLowResolution,     // 分辨率不足
  kWrongSize,         // 尺寸不符
  kUnreadable,        // 无法读取
};
std::string_view PhotoFaultText(PhotoFault fault);

// What a photo measures; shares are of the photo's height (vertical
// lengths) or width (horizontal ones). A measure that could not be taken
// (no face) stays empty, and its rules are not judged.
struct PhotoMeasures {
  int realFaces = 0;               // real faces of similar size (1 is right)
  std::optional<double> headHeight;     // crown to chin / height
  std::optional<double> crown;          // crown from the top / height
  std::optional<double> eyeLine;        // eyes' midpoint from the top / height
  std::optional<double> centreOffset;   // |head centre - middle| / width
  std::optional<double> tiltDegrees;    // eye line from level, absolute
  std::optional<double> backgroundTexture;  // median gradient in the band, grey levels a pixel
  std::optional<double> backgroundEdges;    // share of the band on a strong edge
  std::optional<double> backgroundLight;    // mean grey of the band
  std::optional<double> backgroundSpread;   // grey's standard deviation in the band
  std::optional<double> backgroundSpecks;   // share of the band far in colour from its median
  std::optional<double> faceWarmth;         // skin's (R+G)/2 - B, over its grey
  std::optional<double> faceRedness;        // skin's R - G, over its grey
  std::optional<double> colourfulness;      // mean max-min of B, G, R over the photo
  std::optional<double> sharpness;      // Laplacian's spread / the face's own contrast
  std::optional<double> faceLight;      // mean grey of the face
  std::optional<double> faceClipped;    // share of the face at full white
  std::optional<double> upscale;        // photo pixels per source pixel (save time only)
  bool wrongSize = false;
};

// The skin the check reads light and colour on, and 修正 mends them by:
// between the eyes and down to the mouth, in the face's coordinates.
struct SkinArea {
  double left = 0, top = 0, right = 0, bottom = 0;
};
SkinArea SkinOf(const Face& face);

// One row of the table: the fault, and the band of its measure outside
// which the photo has it.
struct PhotoRule {
  PhotoFault fault;
  std::optional<double> PhotoMeasures::*measure;  // null for the rules judged by count or size
  double low, high;
};
// The table the program judges by; see photo_check.cpp for where each
// band comes from.
std::span<const PhotoRule> PhotoRules();

// Below this spread of B, G and R a photo or a face is grey: black and
// white, with no colour cast to flag or to mend.
inline constexpr double kGreySpread = 4;

struct PhotoVerdict {
  std::vector<PhotoFault> faults;  // in table order; empty: 通过
  PhotoMeasures measures;
  // The one face the head was measured from, in the photo's pixels.
  std::optional<Face> face;
  bool Passed() const { return faults.empty(); }
  // 通过, or the faults joined by 、.
  std::string Text() const;
};

// Whether a 照片检查 text made by Text() names something to look at:
// neither 通过 (with what 修正 mended, if anything) nor empty (not judged
// yet, or no face model to judge with).
bool HasFindings(std::string_view checkText);

// What saving knows about the source that the photo no longer shows.
struct PhotoSource {
  // Photo pixels per source pixel (the preview's zoom); 0 when unknown,
  // as for a photo judged from its file alone.
  double scale = 0;
  // The face found on the source (or noted in the file), in the photo's
  // pixels. When the photo's own face is the same one, the head is
  // measured from this: the source's many pixels place the eyes more
  // exactly than the photo's few, so photos the program framed alike are
  // judged alike, and a file judged later as it was when saved.
  std::optional<Face> face;
};

// Judges a photo's pixels against the photo size the category asks for.
// `finder` is used on this thread only (it is not thread-safe).
PhotoVerdict CheckPhoto(const Picture& photo, int expectedWidth, int expectedHeight, const FaceFinder& finder,
                        const PhotoSource& source = {});
// What only the source tells (分辨率不足 from its size, 模糊 from its
// detail before compression softened or sharpened it) and the face the
// head was measured from, as the comment the saved JPEG carries, so the
// file judged alone later says what it said when saved. Empty when the
// check found none of these.
std::string SourceNote(const PhotoVerdict& atSave);

// A photo file as it lies on disk: 无法读取 when it is not a JPEG the
// loader decodes whole. What its note says is added to what it shows.
PhotoVerdict CheckPhotoFile(std::span<const uint8_t> bytes, int expectedWidth, int expectedHeight,
                            const FaceFinder& finder);

// Every measure with its value, for calibration and the benchmark.
std::string DescribeMeasures(const PhotoMeasures& measures);

}  // namespace xj
