export { MagnifierPage, installMagnifierBridge } from './eyedropper/MagnifierPage';
export { ColorToastPage, installToastBridge } from './colorToast/ColorToastPage';
