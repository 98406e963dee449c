import '@fontsource/montserrat/500.css';
import '@fontsource/montserrat/600.css';
import '@fontsource/montserrat/700.css';
import { MediaNotificationPage } from '../recording/mediaNotification';
import { mountPage } from './mount';

mountPage(<MediaNotificationPage />, { showWindow: false });
