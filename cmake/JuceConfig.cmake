# The JUCE modules and configuration macros of the whole program. Changing a macro
# here recompiles every module, so the set is fixed.
set(VESPER_JUCE_MODULES
  juce::juce_core juce::juce_events juce::juce_data_structures
  juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats
  juce::juce_audio_processors juce::juce_audio_utils juce::juce_dsp
  juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra juce::juce_opengl)

set(VESPER_JUCE_DEFINITIONS
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
  JUCE_ALSA=1
  JUCE_JACK=1
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_MODAL_LOOPS_PERMITTED=0
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
  # The stand-alone plug-in build: the app's holder code and the processor's
  # wrapper-type queries are compiled with these.
  JucePlugin_Build_Standalone=1
  JucePlugin_Build_VST=0
  JucePlugin_Build_VST3=0
  JucePlugin_Build_AU=0
  JucePlugin_Build_AUv3=0
  JucePlugin_Build_AAX=0
  JucePlugin_Build_LV2=0
  JucePlugin_Build_Unity=0
  JucePlugin_Enable_IAA=0
  JucePlugin_Enable_ARA=0
  JucePlugin_Name="Vesper Amp"
  JucePlugin_Desc="Vesper Amp"
  JucePlugin_Manufacturer="Tolland Rook"
  JucePlugin_ManufacturerWebsite=""
  JucePlugin_ManufacturerEmail=""
  JucePlugin_ManufacturerCode=0x546f6c52
  JucePlugin_PluginCode=0x56737041
  JucePlugin_IsSynth=0
  JucePlugin_WantsMidiInput=0
  JucePlugin_ProducesMidiOutput=0
  JucePlugin_IsMidiEffect=0
  JucePlugin_EditorRequiresKeyboardFocus=0
  JucePlugin_Version=1.0.0
  JucePlugin_VersionCode=0x10000
  JucePlugin_VersionString="1.0.0"
  JucePlugin_VSTUniqueID=JucePlugin_PluginCode
  JucePlugin_VSTCategory=kPlugCategEffect
  JucePlugin_Vst3Category="Fx"
  JucePlugin_AUMainType='aufx'
  JucePlugin_AUSubType=JucePlugin_PluginCode
  JucePlugin_AUExportPrefix=VesperAmpAU
  JucePlugin_AUExportPrefixQuoted="VesperAmpAU"
  JucePlugin_AUManufacturerCode=JucePlugin_ManufacturerCode
  JucePlugin_CFBundleIdentifier=com.tollandrook.vesperamp
  JucePlugin_AAXIdentifier=com.tollandrook.vesperamp
  JucePlugin_AAXManufacturerCode=JucePlugin_ManufacturerCode
  JucePlugin_AAXProductId=JucePlugin_PluginCode
  JucePlugin_AAXCategory=0
  JucePlugin_AAXDisableBypass=0
  JucePlugin_AAXDisableMultiMono=0
  JucePlugin_IAAType=0x61757278
  JucePlugin_IAASubType=JucePlugin_PluginCode
  JucePlugin_IAAName="Tolland Rook: Vesper Amp"
  JucePlugin_VSTNumMidiInputs=16
  JucePlugin_VSTNumMidiOutputs=16
  JucePlugin_ARAContentTypes=0
  JucePlugin_ARATransformationFlags=0
  JucePlugin_ARAFactoryID="com.tollandrook.vesperamp.factory"
  JucePlugin_ARADocumentArchiveID="com.tollandrook.vesperamp.archive"
  JucePlugin_ARACompatibleArchiveIDs=""
)
