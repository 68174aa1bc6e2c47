/* Resource numbers, shared by app.rc and the code. */
#pragma once
// The main window's class takes its icon by this number.
#define IDI_APP_ICON 1
#define IDR_SAMPLE_PORTRAIT_A 201
#define IDR_SAMPLE_PORTRAIT_B 202
#define IDR_SKIN_COMPONENT 301
#define IDR_SKIN_DATA 302
#define IDR_ZIP_COMPONENT 303
// dlib's 5-point face landmark model.
#define IDR_FACE_MODEL 401
// The person-segmentation model (TFLite) of 底色.
#define IDR_SEGMENTATION_MODEL 402
