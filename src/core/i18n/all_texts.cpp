/*
 * Gathers every Russian–English text pair of the program into one vector of Named_Text, each
 * tagged with a name for reporting. Main-window captions come first under their control names,
 * then each header's constants through four local macros that turn the identifier into the name
 * string, and last the help texts. Entries are appended, never merged, so the same wording under
 * two names appears twice. A table contributes one entry per member, all sharing the table's name.
 * The macros are undefined before the return, so they stay local to this function.
 */
#include "i18n/all_texts.h"

#include "i18n/bench_texts.h"
#include "i18n/calibration_texts.h"
#include "i18n/captions.h"
#include "i18n/cli_texts.h"
#include "i18n/dialog_texts.h"
#include "i18n/display_texts.h"
#include "i18n/file_texts.h"
#include "i18n/files_texts.h"
#include "i18n/handoff_texts.h"
#include "i18n/instance_texts.h"
#include "i18n/link_texts.h"
#include "i18n/measure_texts.h"
#include "i18n/panel_texts.h"
#include "i18n/recorder_texts.h"
#include "i18n/session_texts.h"
#include "i18n/settings_file_texts.h"
#include "i18n/stream_texts.h"
#include "i18n/supervision_texts.h"
#include "i18n/window_texts.h"

namespace tovan {

std::vector<Named_Text> All_Text_Pairs() {
    std::vector<Named_Text> all;
    // Captions are named by their control, not by a qualified constant name like the entries
    // below.
    for (const Control_Caption& c : Main_Window_Captions()) all.push_back({c.control, c.text});
    // Each pair by its qualified name (below tovan::); a table of pairs
    // gives every member under the table's name. The i18n tests check that
    // every pair the headers define is here.
#define TOVAN_TEXT(ns, name) all.push_back({#ns "::" #name, ns::name})
// The table must be iterable with Text_Pair elements; every element gets the table's name, so
// names in the result are not unique.
#define TOVAN_TEXTS(ns, name) \
    for (const Text_Pair& t : ns::name) all.push_back({#ns "::" #name, t})
// For constants declared directly in tovan, the bare identifier is the name.
#define TOVAN_TOP_TEXT(name) all.push_back({#name, name})
// The table form for constants directly in tovan, again with one shared name per table.
#define TOVAN_TOP_TEXTS(name) \
    for (const Text_Pair& t : name) all.push_back({#name, t})
    // captions.h
    TOVAN_TEXT(trig_text, Window);
    TOVAN_TEXT(trig_text, Pre_Trig);
    TOVAN_TEXT(trig_text, Noise_Reject);
    TOVAN_TEXT(trig_text, Cancel);
    TOVAN_TEXT(trig_text, OK);
    TOVAN_TEXT(trig_text, Trig_N_Prefix);
    TOVAN_TEXT(trig_text, Off);
    TOVAN_TEXT(trig_text, Div);
    // NR_Items is a table, so each of its items is added under the name trig_text::NR_Items.
    TOVAN_TEXTS(trig_text, NR_Items);
    // gen_mod_text reuses member names of trig_text such as Window, Cancel and OK; only the
    // namespace part of the name string tells the two sets of entries apart.
    TOVAN_TEXT(gen_mod_text, Window);
    TOVAN_TEXT(gen_mod_text, AM);
    TOVAN_TEXT(gen_mod_text, FM);
    TOVAN_TEXT(gen_mod_text, Cancel);
    TOVAN_TEXT(gen_mod_text, OK);
    TOVAN_TEXT(gen_mod_text, Mod_K);
    TOVAN_TEXT(gen_mod_text, Dev_FM);
    TOVAN_TEXT(gen_mod_text, Mod_Freq);
    TOVAN_TEXT(gen_mod_text, Scale_10K);
    TOVAN_TEXT(gen_mod_text, Scale_100K);
    TOVAN_TEXT(gen_mod_text, Scale_100_Percent);
    TOVAN_TEXT(gen_mod_text, Scale_200_Percent);
    // window_texts.h
    TOVAN_TEXT(window_text, Help_Title);
    TOVAN_TEXT(window_text, Manual_Not_Found);
    TOVAN_TEXT(window_text, Manual_Not_Opened);
    TOVAN_TEXT(window_text, Settings_Save_Title);
    TOVAN_TEXT(window_text, Button_Yes);
    TOVAN_TEXT(window_text, Button_No);
    TOVAN_TEXT(window_text, Button_OK);
    TOVAN_TEXT(window_text, Button_Show_Details);
    TOVAN_TEXT(window_text, Button_Hide_Details);
    // link_texts.h
    TOVAN_TOP_TEXT(Txt_USB_Error_Title);
    TOVAN_TOP_TEXT(Txt_USB_Invalid_Handle);
    TOVAN_TOP_TEXT(Txt_USB_Device_Not_Found);
    TOVAN_TOP_TEXT(Txt_USB_Error_Code);
    TOVAN_TOP_TEXT(Txt_USB_Device_Count);
    TOVAN_TOP_TEXT(Txt_USB_True_Device);
    TOVAN_TOP_TEXT(Txt_USB_Other_Device);
    TOVAN_TOP_TEXT(Txt_USB_Description);
    TOVAN_TOP_TEXT(Txt_USB_Dev_Index);
    TOVAN_TOP_TEXT(Txt_USB_Dev_Loc);
    TOVAN_TOP_TEXT(Txt_USB_Open_Question);
    // supervision_texts.h
    TOVAN_TOP_TEXT(Txt_Supervision_Title);
    // A table: every supervision message is reported under this one name.
    TOVAN_TOP_TEXTS(Txt_Supervision_Messages);
    // panel_texts.h
    TOVAN_TEXT(panel_text, Volts_Div);
    TOVAN_TEXT(panel_text, Probe_x10);
    TOVAN_TEXT(panel_text, Probe_x100);
    // measure_texts.h
    TOVAN_TEXTS(measure_text, Item_Names);
    TOVAN_TEXTS(measure_text, Column_Names);
    TOVAN_TEXT(measure_text, Unit_Percent);
    TOVAN_TEXT(measure_text, Menu_Table);
    TOVAN_TEXT(measure_text, Menu_Items);
    TOVAN_TEXT(measure_text, Menu_Reset);
    TOVAN_TEXT(measure_text, Button_Items);
    TOVAN_TEXT(measure_text, Button_Reset);
    // display_texts.h
    TOVAN_TEXT(display_text, FFT_Peak_Det);
    TOVAN_TEXT(display_text, FFT_Few_Samples);
    TOVAN_TEXT(display_text, Per_Div);
    TOVAN_TEXT(display_text, Peak_Det);
    TOVAN_TEXT(display_text, Trig);
    TOVAN_TEXT(display_text, Trig_Ext);
    TOVAN_TEXT(display_text, Trig_N);
    TOVAN_TEXT(display_text, Span);
    TOVAN_TEXT(display_text, Unit_dBV);
    TOVAN_TEXT(display_text, Unit_dBm);
    TOVAN_TEXT(display_text, Unit_dBm_600);
    TOVAN_TEXT(display_text, Unit_dBm_50);
    TOVAN_TEXT(display_text, Vpp);
    TOVAN_TEXT(display_text, Vdc);
    TOVAN_TEXT(display_text, Vp);
    TOVAN_TEXT(display_text, Fp);
    TOVAN_TEXT(display_text, Fin);
    TOVAN_TEXT(display_text, V_Is);
    TOVAN_TEXT(display_text, F_Is);
    TOVAN_TEXT(display_text, T_Is);
    TOVAN_TEXT(display_text, dF_Is);
    TOVAN_TEXT(display_text, dV_Is);
    TOVAN_TEXT(display_text, dT_Is);
    TOVAN_TEXT(display_text, F1_Is);
    TOVAN_TEXT(display_text, F2_Is);
    TOVAN_TEXT(display_text, Inv_dT_Is);
    TOVAN_TEXT(display_text, Name_V);
    TOVAN_TEXT(display_text, Name_F);
    TOVAN_TEXT(display_text, Name_dF);
    TOVAN_TEXT(display_text, Name_dV);
    TOVAN_TEXT(display_text, Name_F1);
    TOVAN_TEXT(display_text, Name_F2);
    TOVAN_TEXT(display_text, Fsmpl);
    TOVAN_TEXT(display_text, Smpl);
    TOVAN_TEXT(display_text, Smpl_Peak_Det);
    TOVAN_TEXT(display_text, Div_Is);
    TOVAN_TEXT(display_text, FPS);
    TOVAN_TEXT(display_text, Lost);
    TOVAN_TEXT(display_text, Vcc);
    TOVAN_TEXT(display_text, CRC_Errors);
    TOVAN_TEXT(display_text, Fmod);
    TOVAN_TEXT(display_text, Dev);
    TOVAN_TEXT(display_text, K);
    TOVAN_TEXT(display_text, Noise);
    // dialog_texts.h
    TOVAN_TEXT(fft_text, Window);
    TOVAN_TEXT(fft_text, Size);
    TOVAN_TEXT(fft_text, Win);
    // Win_Items and Scale_Items are tables of choices, added element by element.
    TOVAN_TEXTS(fft_text, Win_Items);
    TOVAN_TEXT(fft_text, Scale);
    TOVAN_TEXTS(fft_text, Scale_Items);
    TOVAN_TEXT(fft_text, Cancel);
    TOVAN_TEXT(color_text, Window);
    // Fields is a table, so each of its entries arrives under color_text::Fields.
    TOVAN_TEXTS(color_text, Fields);
    TOVAN_TEXT(color_text, Cancel);
    TOVAN_TEXT(color_text, Default);
    TOVAN_TEXT(about_text, Window);
    TOVAN_TEXT(about_text, Product);
    TOVAN_TEXT(about_text, Software);
    TOVAN_TEXT(about_text, Firmware);
    TOVAN_TEXT(about_text, FPGA);
    TOVAN_TEXT(about_text, Serial);
    // files_texts.h
    TOVAN_TEXT(files_text, Save_Data_Dialog);
    TOVAN_TEXT(files_text, Data_Save_Filter);
    TOVAN_TEXT(files_text, Save_Data_Title);
    TOVAN_TEXT(files_text, Open_Data_Dialog);
    TOVAN_TEXT(files_text, Data_Open_Filter);
    TOVAN_TEXT(files_text, Companion_Title);
    TOVAN_TEXT(files_text, Ask_Open_Companion);
    TOVAN_TEXT(files_text, Save_Settings_Dialog);
    TOVAN_TEXT(files_text, Settings_Save_Filter);
    TOVAN_TEXT(files_text, Open_Settings_Dialog);
    TOVAN_TEXT(files_text, Settings_Open_Filter);
    TOVAN_TEXT(files_text, Save_Image_Title);
    TOVAN_TEXT(files_text, Image_Filter);
    TOVAN_TEXT(files_text, Save_Text_Title);
    TOVAN_TEXT(files_text, Text_Filter);
    TOVAN_TEXT(files_text, Save_Binary_Title);
    TOVAN_TEXT(files_text, Binary_Filter);
    TOVAN_TEXT(files_text, Binary_Companion_Title);
    TOVAN_TEXT(files_text, Save_CSV_Title);
    TOVAN_TEXT(files_text, CSV_Filter);
    TOVAN_TEXT(files_text, Menu_CSV);
    TOVAN_TEXT(files_text, Cannot_Create);
    TOVAN_TEXT(files_text, Not_Found);
    TOVAN_TEXT(files_text, Invalid_Format);
    TOVAN_TEXT(files_text, CRC_Error);
    TOVAN_TEXT(files_text, Ask_Replace);
    // handoff_texts.h
    TOVAN_TOP_TEXT(Txt_Handoff_Settings_Title);
    TOVAN_TOP_TEXT(Txt_Handoff_Ask_Settings);
    TOVAN_TOP_TEXT(Txt_Handoff_Data_Title);
    TOVAN_TOP_TEXT(Txt_Handoff_Running);
    TOVAN_TOP_TEXT(Txt_Handoff_Ask_Data);
    // cli_texts.h
    TOVAN_TOP_TEXT(Txt_Cli_Usage);
    TOVAN_TOP_TEXT(Txt_Cli_Usage_Args);
    TOVAN_TOP_TEXT(Txt_Cli_About);
    TOVAN_TOP_TEXT(Txt_Cli_Options);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_Demo);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_Ini);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_Fpga);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_Replay);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_Record_Stream);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_Help);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_Version);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_Paths);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_End);
    TOVAN_TOP_TEXT(Txt_Cli_Opt_File);
    TOVAN_TOP_TEXT(Txt_Cli_Path_Arg);
    TOVAN_TOP_TEXT(Txt_Cli_File_Arg);
    TOVAN_TOP_TEXT(Txt_Cli_Unknown_Option);
    TOVAN_TOP_TEXT(Txt_Cli_Missing_Argument);
    TOVAN_TOP_TEXT(Txt_Cli_No_Argument_Allowed);
    TOVAN_TOP_TEXT(Txt_Cli_Try_Help);
    TOVAN_TOP_TEXT(Txt_Cli_No_Display);
    TOVAN_TOP_TEXT(Txt_Cli_Handed_Over);
    TOVAN_TOP_TEXT(Txt_Cli_Raised);
    TOVAN_TOP_TEXT(Txt_Cli_Not_Handed_Over);
    TOVAN_TOP_TEXT(Txt_Cli_Unreachable);
    TOVAN_TOP_TEXT(Txt_Cli_Cannot_Read);
    TOVAN_TOP_TEXT(Txt_Cli_Not_Regular);
    TOVAN_TOP_TEXT(Txt_Cli_Instance_Failed);
    TOVAN_TOP_TEXT(Txt_Paths_Executable);
    TOVAN_TOP_TEXT(Txt_Paths_Settings);
    TOVAN_TOP_TEXT(Txt_Paths_Data);
    TOVAN_TOP_TEXT(Txt_Paths_Doc);
    TOVAN_TOP_TEXT(Txt_Paths_Fpga_Tried);
    TOVAN_TOP_TEXT(Txt_Paths_Fpga_Used);
    TOVAN_TOP_TEXT(Txt_Paths_Builtin);
    TOVAN_TOP_TEXT(Txt_Paths_Manual);
    TOVAN_TOP_TEXT(Txt_Paths_Manual_Tried);
    // Listed with the cli texts although its name lacks the Cli part; the name string is simply
    // the identifier as written.
    TOVAN_TOP_TEXT(Txt_Settings_Not_Saved);
    TOVAN_TOP_TEXT(Txt_Cli_Exists);
    TOVAN_TOP_TEXT(Txt_Cli_Data_Truncated);
    TOVAN_TOP_TEXT(Txt_Cli_Not_Settings);
    TOVAN_TOP_TEXT(Txt_Cli_Of);
    TOVAN_TOP_TEXT(Txt_Cli_No_Instrument);
    TOVAN_TOP_TEXT(Txt_Cli_USB_Error);
    // The only table in the top-level cli run, so its errors all share one name.
    TOVAN_TOP_TEXTS(Txt_Cli_Instrument_Errors);
    TOVAN_TOP_TEXT(Txt_Cli_No_FPGA_Answer);
    TOVAN_TOP_TEXT(Txt_Cli_No_Frames);
    TOVAN_TOP_TEXT(Txt_Cli_Stream_Ended);
    TOVAN_TOP_TEXT(Txt_Cli_Interrupted);
    TOVAN_TOP_TEXT(Txt_Cli_Not_Recording);
    TOVAN_TOP_TEXT(Txt_Cli_Generating);
    TOVAN_TOP_TEXT(Txt_Cli_Recorded);
    TOVAN_TOP_TEXT(Txt_Cli_Bytes);
    TOVAN_TOP_TEXT(Txt_Cli_KB_Per_S);
    TOVAN_TOP_TEXT(Txt_Cli_Companion);
    // From here on the cli texts are in namespace cli_help and take the namespaced macro.
    TOVAN_TEXT(cli_help, About);
    TOVAN_TEXT(cli_help, Help);
    TOVAN_TEXT(cli_help, Usage_Label);
    TOVAN_TEXT(cli_help, Options_Label);
    TOVAN_TEXT(cli_help, Subcommand_Label);
    TOVAN_TEXT(cli_help, Positionals_Label);
    TOVAN_TEXT(cli_help, Required_Label);
    TOVAN_TEXT(cli_help, Options_Group);
    TOVAN_TEXT(cli_help, Subcommands_Group);
    TOVAN_TEXT(cli_help, Location_Arg);
    TOVAN_TEXT(cli_help, Seconds_Arg);
    TOVAN_TEXT(cli_help, Devices);
    TOVAN_TEXT(cli_help, Capture);
    TOVAN_TEXT(cli_help, Export);
    TOVAN_TEXT(cli_help, Measure);
    TOVAN_TEXT(cli_help, Record);
    TOVAN_TEXT(cli_help, Generate);
    TOVAN_TEXT(cli_help, Info);
    TOVAN_TEXT(cli_help, Demo);
    TOVAN_TEXT(cli_help, Device);
    TOVAN_TEXT(cli_help, Replay);
    TOVAN_TEXT(cli_help, Record_Stream);
    TOVAN_TEXT(cli_help, Fpga_Image);
    TOVAN_TEXT(cli_help, Settings);
    TOVAN_TEXT(cli_help, Generator);
    TOVAN_TEXT(cli_help, Frames);
    TOVAN_TEXT(cli_help, Single);
    TOVAN_TEXT(cli_help, Timeout);
    TOVAN_TEXT(cli_help, Capture_Output);
    TOVAN_TEXT(cli_help, Force);
    TOVAN_TEXT(cli_help, Input);
    TOVAN_TEXT(cli_help, Format);
    TOVAN_TEXT(cli_help, Export_Output);
    TOVAN_TEXT(cli_help, Size);
    TOVAN_TEXT(cli_help, Export_Settings);
    TOVAN_TEXT(cli_help, Live);
    TOVAN_TEXT(cli_help, Json);
    TOVAN_TEXT(cli_help, FFT_Size);
    TOVAN_TEXT(cli_help, FFT_Window);
    TOVAN_TEXT(cli_help, FFT_Scale);
    TOVAN_TEXT(cli_help, Record_Seconds);
    TOVAN_TEXT(cli_help, Record_Output);
    TOVAN_TEXT(cli_help, Generate_Seconds);
    TOVAN_TEXT(cli_help, Bad_Value);
    TOVAN_TEXT(cli_help, Needs);
    TOVAN_TEXT(cli_help, Unexpected);
    TOVAN_TEXT(cli_help, Missing_Value);
    TOVAN_TEXT(cli_help, File_Or_Live);
    TOVAN_TEXT(cli_help, Live_Only);
    TOVAN_TEXT(cli_help, Replay_Or_Demo);
    // stream_texts.h
    TOVAN_TEXT(stream_text, Missing);
    TOVAN_TEXT(stream_text, Not_Regular_File);
    TOVAN_TEXT(stream_text, Read_Error);
    TOVAN_TEXT(stream_text, Not_A_Stream);
    TOVAN_TEXT(stream_text, Bad_Version);
    TOVAN_TEXT(stream_text, Bad_Header);
    TOVAN_TEXT(stream_text, Bad_Record);
    TOVAN_TEXT(stream_text, Bad_Check);
    TOVAN_TEXT(stream_text, Time_Backwards);
    TOVAN_TEXT(stream_text, Truncated);
    TOVAN_TEXT(stream_text, Cannot_Write);
    TOVAN_TEXT(stream_text, At_Offset);
    TOVAN_TEXT(stream_text, Diverged);
    TOVAN_TEXT(stream_text, Diverge_Byte);
    TOVAN_TEXT(stream_text, Beyond_End);
    TOVAN_TEXT(stream_text, Replay_Stopped);
    TOVAN_TEXT(stream_text, Title);
    // instance_texts.h
    TOVAN_TOP_TEXT(Txt_Instance_Unchecked);
    TOVAN_TOP_TEXT(Txt_Instance_Not_A_Folder);
    TOVAN_TOP_TEXT(Txt_Instance_Other_Owner);
    TOVAN_TOP_TEXT(Txt_Instance_Writable_By_Others);
    TOVAN_TOP_TEXT(Txt_Instance_No_Home);
    // session_texts.h
    TOVAN_TOP_TEXT(Txt_FPGA_Image_Title);
    TOVAN_TOP_TEXT(Txt_FPGA_Image_Missing);
    TOVAN_TOP_TEXT(Txt_FPGA_Image_Unusable);
    TOVAN_TOP_TEXT(Txt_FPGA_Image_Not_Found);
    TOVAN_TOP_TEXT(Txt_FPGA_Image_Unreadable);
    TOVAN_TOP_TEXT(Txt_FPGA_Image_Bad_Size);
    TOVAN_TOP_TEXT(Txt_FPGA_Image_Read_Error);
    // settings_file_texts.h
    TOVAN_TOP_TEXT(Txt_Ini_Title);
    TOVAN_TOP_TEXT(Txt_Ini_Not_Read);
    TOVAN_TOP_TEXT(Txt_Ini_Not_Regular);
    TOVAN_TOP_TEXT(Txt_Ini_Too_Large);
    TOVAN_TOP_TEXT(Txt_Ini_Read_Error);
    TOVAN_TOP_TEXT(Txt_Ini_Defaults_Used);
    TOVAN_TOP_TEXT(Txt_Ini_Settings_Unchanged);
    // file_texts.h
    TOVAN_TEXT(file_text, Cannot_Read_Existing);
    TOVAN_TEXT(file_text, Cannot_Write);
    TOVAN_TEXT(file_text, Cannot_Read);
    TOVAN_TEXT(file_text, Not_FPGA_Image);
    TOVAN_TEXT(file_text, Bytes);
    TOVAN_TEXT(file_text, Not_Regular_File);
    TOVAN_TEXT(file_text, Too_Large_To_Keep);
    TOVAN_TEXT(file_text, No_Such_File);
    TOVAN_TEXT(file_text, Access_Denied);
    TOVAN_TEXT(file_text, Read_Only_Disk);
    TOVAN_TEXT(file_text, Disk_Full);
    TOVAN_TEXT(file_text, Is_A_Folder);
    TOVAN_TEXT(file_text, Not_A_Folder);
    TOVAN_TEXT(file_text, IO_Error);
    TOVAN_TEXT(file_text, System_Error);
    // calibration_texts.h
    TOVAN_TEXT(calib_text, Start);
    TOVAN_TEXT(calib_text, Cancel);
    TOVAN_TEXT(calib_text, OK);
    TOVAN_TEXT(calib_text, Running);
    TOVAN_TEXT(calib_text, Done);
    TOVAN_TEXT(calib_text, Failed);
    TOVAN_TEXT(calib_text, Unknown);
    TOVAN_TEXT(calib_text, Zero_Window);
    TOVAN_TEXT(calib_text, Zero_Info);
    TOVAN_TEXT(calib_text, Zero_Point1);
    TOVAN_TEXT(calib_text, Zero_Point2);
    TOVAN_TEXT(calib_text, Zero_Offset);
    TOVAN_TEXT(calib_text, TDC_Window);
    TOVAN_TEXT(calib_text, TDC_Info);
    TOVAN_TEXT(calib_text, TDC_Rise);
    TOVAN_TEXT(calib_text, TDC_Fall);
    TOVAN_TEXT(calib_text, TDC_Step);
    TOVAN_TEXT(calib_text, TDC_Unit);
    TOVAN_TEXT(calib_text, Time_Window);
    TOVAN_TEXT(calib_text, Time_PPM);
    // recorder_texts.h
    TOVAN_TEXT(rec_text, Title);
    TOVAN_TEXT(rec_text, Button_File);
    TOVAN_TEXT(rec_text, Button_Start);
    TOVAN_TEXT(rec_text, Button_Stop);
    TOVAN_TEXT(rec_text, Button_Exit);
    TOVAN_TEXT(rec_text, Size_Unknown);
    TOVAN_TEXT(rec_text, Not_Admitted);
    TOVAN_TEXT(rec_text, Not_Ready);
    TOVAN_TEXT(rec_text, Sampling_Rate);
    TOVAN_TEXT(rec_text, Peak_On);
    TOVAN_TEXT(rec_text, Peak_Off);
    TOVAN_TEXT(rec_text, Write_Speed);
    TOVAN_TEXT(rec_text, MBytes_Hour);
    TOVAN_TEXT(rec_text, Time_Step);
    TOVAN_TEXT(rec_text, Voltage_Step);
    TOVAN_TEXT(rec_text, Zero_Level);
    TOVAN_TEXT(rec_text, Start_Line);
    TOVAN_TEXT(rec_text, Stop_Line);
    TOVAN_TEXT(rec_text, Write_Failed);
    TOVAN_TEXT(rec_text, File_Lost);
    TOVAN_TEXT(rec_text, Flush_Failed);
    TOVAN_TEXT(rec_text, File_Title);
    TOVAN_TEXT(rec_text, File_Filter);
    TOVAN_TEXT(rec_text, Replace_Question);
    TOVAN_TEXT(rec_text, Cannot_Open);
    TOVAN_TEXT(rec_text, Stop_Question);
    TOVAN_TEXT(rec_text, Warning_Title);
    TOVAN_TEXT(rec_text, Text_Title);
    TOVAN_TEXT(rec_text, Text_File_Line);
    TOVAN_TEXT(rec_text, Size);
    TOVAN_TEXT(rec_text, Bytes);
    TOVAN_TEXT(rec_text, Time);
    TOVAN_TEXT(rec_text, Label_Time);
    // fm_log_text reuses Title, Fin and Write_Failed as member names; only the prefix tells them
    // apart from rec_text::Title and display_text::Fin.
    TOVAN_TEXT(fm_log_text, Title);
    TOVAN_TEXT(fm_log_text, Fin);
    TOVAN_TEXT(fm_log_text, Write_Failed);
    // bench_texts.h
    TOVAN_TEXT(value_text, Frequency);
    TOVAN_TEXT(value_text, Fine);
    TOVAN_TEXT(value_text, Start);
    TOVAN_TEXT(value_text, Stop);
    TOVAN_TEXT(value_text, Pulse_Width);
    TOVAN_TEXT(value_text, Period);
    TOVAN_TEXT(value_text, Amplitude);
    TOVAN_TEXT(value_text, Trigger_Level);
    TOVAN_TEXT(value_text, Tip_Frequency);
    TOVAN_TEXT(value_text, Tip_Fine);
    TOVAN_TEXT(value_text, Tip_Start);
    TOVAN_TEXT(value_text, Tip_Stop);
    TOVAN_TEXT(value_text, Tip_Pulse_Width);
    TOVAN_TEXT(value_text, Tip_Period);
    TOVAN_TEXT(value_text, Tip_Amplitude);
    TOVAN_TEXT(value_text, Tip_Trigger_Level);
    TOVAN_TEXT(value_text, Title);
    TOVAN_TEXT(value_text, Empty);
    TOVAN_TEXT(value_text, Not_A_Number);
    TOVAN_TEXT(value_text, Wants_Hertz);
    TOVAN_TEXT(value_text, Wants_Volts);
    TOVAN_TEXT(value_text, Wants_Seconds);
    TOVAN_TEXT(value_text, Out_Of_Range);
    TOVAN_TEXT(value_text, Allowed_From);
    TOVAN_TEXT(value_text, Allowed_To);
    TOVAN_TEXT(value_text, Sine_Only);
    TOVAN_TEXT(value_text, Other_Bar_With);
    TOVAN_TEXT(value_text, Other_Bar_At);
    TOVAN_TEXT(value_text, Other_Bar_Steps);
    TOVAN_TEXT(value_text, Other_Bar_First);
    TOVAN_TEXT(value_text, Other_Bar_End);
    TOVAN_TEXT(value_text, Other_Lost_With);
    TOVAN_TEXT(value_text, Other_Lost_From);
    TOVAN_TEXT(value_text, Other_Lost_To);
    TOVAN_TEXT(value_text, Other_Lost_Steps);
    TOVAN_TEXT(value_text, Other_Lost_First);
    TOVAN_TEXT(value_text, Unchanged);
    // autoset_text::Title and Cancel repeat member names used in value_text and in other
    // namespaces.
    TOVAN_TEXT(autoset_text, Button);
    TOVAN_TEXT(autoset_text, Tip);
    TOVAN_TEXT(autoset_text, Title);
    TOVAN_TEXT(autoset_text, Working);
    TOVAN_TEXT(autoset_text, Cancel);
    TOVAN_TEXT(autoset_text, Tip_Cancel);
    TOVAN_TEXT(autoset_text, No_Signal);
    TOVAN_TEXT(autoset_text, No_Frames);
    // Appended last into the same vector, so the help texts follow everything above.
    Add_Help_Texts(all);
#undef TOVAN_TOP_TEXTS
#undef TOVAN_TOP_TEXT
#undef TOVAN_TEXTS
#undef TOVAN_TEXT
    // The order of the result is the order of the calls above.
    return all;
}

}  // namespace tovan
